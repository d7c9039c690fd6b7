#include "ui/qt/QtToolkit.h"

#include "platform/Error.h"
#include "ui/ControlRules.h"
#include "ui/Faces.h"
#include "ui/Metrics.h"
#include "ui/qt/BakedPicture.h"
#include "ui/qt/QtWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

namespace trevnik::ui::qt {

namespace {

QRect pixelRect(const ui::Rect& r)
{
    return QRect(ui::pixelsFromTwips(r.left), ui::pixelsFromTwips(r.top), ui::pixelsFromTwips(r.width),
                 ui::pixelsFromTwips(r.height));
}

// The copy of a picture that the build decoded; null when there is none.
QImage bakedPicture(const QString& name)
{
    const QResource resource(bakedPicturePath(name));
    const QByteArray bytes = resource.isValid() ? resource.uncompressedData() : QByteArray();
    BakedPictureHeader header;
    if (bytes.size() < qsizetype(sizeof header))
        return {};
    std::memcpy(&header, bytes.constData(), sizeof header);
    const qsizetype pixels = qsizetype(header.bytesPerLine) * qsizetype(header.height);
    if (std::memcmp(header.magic, BakedPictureHeader{}.magic, sizeof header.magic) != 0 ||
        bytes.size() - qsizetype(sizeof header) < pixels)
        return {};
    // Copied out: resource data carries no alignment that scan lines need.
    QImage image(int(header.width), int(header.height), QImage::Format(header.format));
    if (image.isNull() || image.bytesPerLine() != qsizetype(header.bytesPerLine))
        return {};
    std::memcpy(image.bits(), bytes.constData() + sizeof header, std::size_t(pixels));
    return image;
}

// The pictures are decoded at build time, so the first frame loads no image
// plugin and runs no decoder; each is made a pixmap once per run, however
// often a window is made.
const QPixmap& picture(const std::string& name)
{
    static QHash<QString, QPixmap> cache;
    const QString key = QString::fromStdString(name);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QPixmap::fromImage(bakedPicture(key)));
    return *it;
}

// A picture as a label shows it on a screen of that many pixels per pixel:
// scaled smoothly beforehand, not by the painter.
QPixmap pictureForScreen(const QPixmap& pixmap, qreal ratio)
{
    if (pixmap.isNull() || qFuzzyCompare(ratio, pixmap.devicePixelRatio()))
        return pixmap;
    const QSize size = pixmap.size() * (ratio / pixmap.devicePixelRatio());
    QPixmap scaled = QPixmap::fromImage(pixmap.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QColor systemColour(int index, const QPalette& palette)
{
    switch (index) {
    case 5:  // window background
        return palette.color(QPalette::Base);
    case 15:  // button face
        return palette.color(QPalette::Button);
    case 18:  // text on buttons
        return palette.color(QPalette::ButtonText);
    default:  // window text, and anything else
        return palette.color(QPalette::WindowText);
    }
}

QColor toQColor(ui::Colour colour, const QPalette& palette)
{
    if (colour.isSystem())
        return systemColour(int(colour.value & 0xFF), palette);
    return QColor(colour.red(), colour.green(), colour.blue());
}

QFont toQFont(const ui::Font& spec)
{
    QFont font;
    QStringList families{QString::fromStdString(spec.family)};
    bool bold = spec.bold;
    if (const ui::FontStandIn* standIn = ui::fontStandIn(spec.family)) {
        families.prepend(QString::fromLatin1(standIn->standIn.data(), qsizetype(standIn->standIn.size())));
        bold = bold || standIn->bold;
    }
    families.append(QString::fromLatin1(ui::kFallbackFace.data(), qsizetype(ui::kFallbackFace.size())));
    font.setFamilies(families);
    // Pixel sizes at 96 dpi keep the text in step with the layout, which Qt
    // scales as a whole with the screen's scale factor.
    font.setPixelSize(qRound(spec.points * 96.0 / 72.0));
    font.setBold(bold);
    font.setUnderline(spec.underline);
    // The layouts' fonts are ANSI fonts: their text is drawn in the chosen
    // face alone. That also spares the search for fallback faces, which
    // costs as much as loading the face itself.
    font.setStyleStrategy(QFont::NoFontMerging);
    // Unhinted glyphs keep the faces' own advances, so a caption measures the
    // same on every desktop and fits its fixed-size control everywhere; it
    // also spares the hinter's work for every glyph of the first frame.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont messageFont()
{
    return toQFont(ui::Font{"Arial", 12});
}

QMessageBox::Icon messageIcon(int style)
{
    switch (style & 0x70) {
    case ui::kCriticalStop:
        return QMessageBox::Critical;
    case ui::kExclamation:
        return QMessageBox::Warning;
    case ui::kInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

Qt::Alignment toQtAlignment(ui::Alignment alignment)
{
    switch (alignment) {
    case ui::Alignment::Right:
        return Qt::AlignRight;
    case ui::Alignment::Centre:
        return Qt::AlignHCenter;
    case ui::Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The role a widget shows screen readers where its class's own would not say
// what it is: a status message, a link, a window read out like a dialog.
constexpr char kAccessibleRole[] = "trevnikAccessibleRole";

class RoleAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QString text(QAccessible::Text t) const override
    {
        // A label is named by its text unless it was given a name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleWithRole(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kAccessibleRole);
    if (!role.isValid())
        return nullptr;
    return new RoleAccessible(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

}  // namespace

// A screen reader that connects once the window is already active hears
// nothing of it: Qt's link to it comes up after the start, and tells it of
// an activation only as Qt passes on the window system's news of one, never
// of an activation event that the program sends. So a window that was
// active before the link was up is deactivated and activated again inside
// Qt, a moment later, once the screen reader knows the program: it then
// says the window's title and the focus as at any start. A window activated
// after that was heard, and is left alone. With one of two cores kept busy,
// Orca lost the title in 15 of 38 starts without this, and in none of 100
// with it, 42 of which needed it.
class ScreenReaderArrival final : public QAccessible::ActivationObserver {
public:
    explicit ScreenReaderArrival(QObject* context) : m_context(context) {}

    void accessibilityActiveChanged(bool active) override
    {
        if (!active)
            return;
        QPointer<QWidget> window = QApplication::activeWindow();
        if (!window)
            return;
        QTimer::singleShot(kLinkSettles, m_context, [window] {
            // Another window's activation since then was heard.
            if (!window || window != QApplication::activeWindow())
                return;
            QApplication::setActiveWindow(nullptr);
            QApplication::setActiveWindow(window);
        });
    }

private:
    static constexpr std::chrono::milliseconds kLinkSettles{500};
    QObject* m_context;
};

namespace {

// The top-level window. Until its form has made the controls' widgets it
// draws them itself, and it asks for them right after its first frame is on
// the screen, or before any input reaches it, whichever comes first.
class FormWindow : public QWidget {
public:
    std::function<bool()> mayClose;
    std::function<void()> onClosed;

    void closeByProgram()
    {
        m_closingByProgram = true;
        close();
    }
    std::function<void(QPainter&)> drawControls;
    std::function<void()> makeControls;

    // The native window's events arrive here before any widget sees them.
    void watchNativeWindow()
    {
        create();
        if (QWindow* native = windowHandle())
            native->installEventFilter(this);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Asked only of the user's close: the program's own goes past it.
        if (!m_closingByProgram && mayClose && !mayClose()) {
            event->ignore();
            return;
        }
        event->accept();
        if (onClosed)
            onClosed();
    }

    void paintEvent(QPaintEvent*) override
    {
        if (!drawControls)
            return;
        QPainter painter(this);
        drawControls(painter);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != windowHandle() || !makeControls)
            return QWidget::eventFilter(watched, event);
        if (event->type() == QEvent::Expose) {
            // Painted and flushed to the display server synchronously.
            watched->event(event);
            if (windowHandle()->isExposed())
                controlsNeeded();
            return true;
        }
        if (event->isInputEvent())
            controlsNeeded();
        return false;
    }

private:
    void controlsNeeded()
    {
        windowHandle()->removeEventFilter(this);
        if (auto make = std::exchange(makeControls, nullptr))
            make();
    }

    bool m_closingByProgram = false;
};

}  // namespace

class QtControl final : public ui::Control {
public:
    QtControl(QtForm& form, const ui::ControlSpec& spec, const QPalette& formPalette, const QFont& formFont)
        : m_form(form), m_kind(spec.kind), m_name(spec.name), m_geometry(pixelRect(spec.rect)),
          m_alignment(toQtAlignment(spec.alignment)), m_picture(spec.picture),
          m_customPointer(spec.pointer == ui::Pointer::Custom), m_tabIndex(spec.tabIndex),
          m_ownFont(spec.font.has_value()), m_font(m_ownFont ? toQFont(*spec.font).resolve(formFont) : formFont),
          m_palette(formPalette), m_fillsBack(spec.kind == ui::ControlKind::Line), m_accessible(spec.accessible),
          m_accessibleName(QString::fromStdString(spec.accessible.name))
    {
        if (m_kind == ui::ControlKind::Line) {
            m_geometry.setHeight(1);
            m_palette.setColor(QPalette::Window, m_palette.color(QPalette::WindowText));
        }
        if (spec.back) {
            const QColor back = toQColor(*spec.back, m_palette);
            m_palette.setColor(QPalette::Window, back);
            m_palette.setColor(QPalette::Button, back);
            m_palette.setColor(QPalette::Base, back);
            m_fillsBack = true;
        }
    }

    const std::string& name() const { return m_name; }
    ui::ControlKind kind() const { return m_kind; }
    const ui::AccessibleSpec& accessible() const { return m_accessible; }
    // A status message has a widget only once it first speaks: an empty one
    // that a screen reader sees appear is read out as a stray notification.
    bool waitsToSpeak() const { return m_accessible.status && !m_widget; }
    // This control's caption names `control` for screen readers.
    void names(QtControl& control)
    {
        m_labelled.push_back(&control);
        control.setAccessibleName(spokenCaption());
    }
    int tabIndex() const { return m_tabIndex; }
    QWidget* widget() const { return m_widget; }

    std::function<void()> onClick;
    std::function<void(int& keyAscii)> onKeyPress;

    void makeWidget(QWidget* window)
    {
        QWidget* widget = nullptr;
        switch (m_kind) {
        case ui::ControlKind::Label: {
            auto* label = new ClickableLabel(window);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(m_alignment | Qt::AlignTop);
            label->onClick = onClick;
            widget = label;
            break;
        }
        case ui::ControlKind::Button:
        case ui::ControlKind::PushButton: {
            QPushButton* button = m_kind == ui::ControlKind::Button
                                      ? static_cast<QPushButton*>(new FlatButton(window))
                                      : static_cast<QPushButton*>(new StandardButton(window));
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(Qt::StrongFocus);
            if (onClick)
                QObject::connect(button, &QPushButton::clicked, button, [click = onClick] { click(); });
            widget = button;
            break;
        }
        case ui::ControlKind::TextBox: {
            auto* box = new AnswerBox(window);
            box->setAlignment(Qt::AlignCenter);
            box->setMaxLength(std::numeric_limits<int>::max());
            box->onKeyPress = onKeyPress;
            widget = box;
            break;
        }
        case ui::ControlKind::Picture: {
            auto* label = new ClickableLabel(window);
            label->setPixmap(picture(m_picture));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->onClick = onClick;
            widget = label;
            break;
        }
        case ui::ControlKind::Line:
            widget = new QWidget(window);
            break;
        }

        widget->setGeometry(m_geometry);
        widget->setObjectName(QString::fromStdString(m_name));
        if (m_ownFont)
            widget->setFont(m_font);
        widget->setPalette(m_palette);
        widget->setAutoFillBackground(m_fillsBack);
        if (m_customPointer)
            widget->setCursor(m_form.pointer());
        if (!ui::takesFocus(m_kind))
            widget->setFocusPolicy(Qt::NoFocus);
        if (m_accessible.status)
            widget->setProperty(kAccessibleRole, int(QAccessible::Notification));
        else if (m_accessible.link)
            widget->setProperty(kAccessibleRole, int(QAccessible::Link));
        m_widget = widget;
        showCaption();
        if (!m_accessibleName.isEmpty())
            widget->setAccessibleName(m_accessibleName);
    }

    // A label that names other controls is their buddy, which screen readers
    // report as the relation between the two.
    void relateToLabelled()
    {
        auto* label = qobject_cast<QLabel*>(m_widget.data());
        if (label && !m_labelled.empty() && m_labelled.front()->widget())
            label->setBuddy(m_labelled.front()->widget());
    }

    // Draws the control on the form's painter as its widget would draw it.
    void drawOnForm(QPainter& painter, const QStyle& style, QPalette::ColorGroup group) const
    {
        QPalette palette = m_palette;
        palette.setCurrentColorGroup(group);
        const QString caption = QString::fromStdString(m_caption);
        // In the control's own coordinates, as its widget paints: a picture
        // scaled for the screen samples the same pixels only then.
        const QRect area(QPoint(), m_geometry.size());
        painter.save();
        painter.translate(m_geometry.topLeft());
        painter.setClipRect(area);
        painter.setFont(m_font);
        if (m_fillsBack)
            painter.fillRect(area, palette.brush(QPalette::Window));
        switch (m_kind) {
        case ui::ControlKind::Label: {
            const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, m_alignment | Qt::AlignTop)) |
                              Qt::TextWordWrap | Qt::TextForceLeftToRight;
            style.drawItemText(&painter, area, flags, palette, true, displayText(caption), QPalette::WindowText);
            break;
        }
        case ui::ControlKind::Button:
            paintFlatButton(painter, area, palette, caption, false);
            break;
        case ui::ControlKind::Picture:
            style.drawItemPixmap(&painter, area, Qt::AlignLeft | Qt::AlignTop,
                                 pictureForScreen(picture(m_picture), painter.device()->devicePixelRatio()));
            break;
        case ui::ControlKind::TextBox: {
            // What an empty line edit draws: its panel and frame.
            QStyleOptionFrame option;
            option.rect = area;
            option.palette = palette;
            option.direction = Qt::LeftToRight;
            option.fontMetrics = QFontMetrics(m_font);
            option.state = QStyle::State_Enabled | QStyle::State_Sunken;
            if (group == QPalette::Active)
                option.state |= QStyle::State_Active;
            option.lineWidth = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, nullptr);
            option.midLineWidth = 0;
            option.features = QStyleOptionFrame::None;
            style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, nullptr);
            break;
        }
        case ui::ControlKind::Line:
        case ui::ControlKind::PushButton:
            break;
        }
        painter.restore();
    }

    std::string text() const override
    {
        if (auto* box = qobject_cast<QLineEdit*>(m_widget.data()))
            return box->text().toStdString();
        return m_caption;
    }

    void setText(std::string_view text) override
    {
        m_caption = std::string(text);
        showCaption();
        const QString spoken = spokenCaption();
        for (QtControl* labelled : m_labelled)
            labelled->setAccessibleName(spoken);
        if (!m_accessible.spoken.empty() || m_accessible.status)
            setAccessibleName(spoken);
    }

    void announce(std::string_view spoken) override
    {
        if (!m_accessible.status)
            return;
        setAccessibleName(QString::fromUtf8(spoken.data(), qsizetype(spoken.size())));
        if (!m_widget) {
            m_form.makeWidgetInPlace(*this);
            return;
        }
        // Screen readers speak a notification as it appears, and Qt tells
        // them nothing else they would speak: so it appears again, within
        // one pass of the event loop, which draws nothing in between.
        if (m_widget->isVisible()) {
            m_widget->hide();
            m_widget->show();
        }
    }

    void setForeColour(ui::Colour colour) override
    {
        const QColor c = toQColor(colour, QApplication::palette());
        m_palette.setColor(QPalette::WindowText, c);
        m_palette.setColor(QPalette::ButtonText, c);
        m_palette.setColor(QPalette::Text, c);
        if (m_widget)
            m_widget->setPalette(m_palette);
        else
            m_form.redraw(m_geometry);
    }

    void setFocus() override { focus(Qt::OtherFocusReason); }

    // A text box with the focus shows it with its frame and cursor, which the
    // form leaves to the system.
    void focus(Qt::FocusReason reason)
    {
        if (!m_widget && m_kind == ui::ControlKind::TextBox)
            m_form.makeWidgetNow(*this);
        if (m_widget)
            m_widget->setFocus(reason);
        else
            m_form.focusOnceMade(this, reason);
    }

private:
    QString spokenCaption() const { return QString::fromStdString(ui::spokenText(m_accessible, m_caption)); }

    void setAccessibleName(const QString& name)
    {
        m_accessibleName = name;
        if (m_widget)
            m_widget->setAccessibleName(name);
    }

    void showCaption()
    {
        const QString caption = QString::fromStdString(m_caption);
        if (auto* box = qobject_cast<QLineEdit*>(m_widget.data()))
            box->setText(caption);
        else if (auto* button = qobject_cast<QPushButton*>(m_widget.data()))
            button->setText(caption);
        else if (auto* label = qobject_cast<QLabel*>(m_widget.data()))
            label->setText(displayText(caption));
        else if (m_kind == ui::ControlKind::TextBox && !caption.isEmpty())
            m_form.makeWidgetNow(*this);
        else if (!m_widget)
            m_form.redraw(m_geometry);
    }

    QtForm& m_form;
    ui::ControlKind m_kind;
    std::string m_name;
    QRect m_geometry;
    Qt::Alignment m_alignment;
    std::string m_picture;
    bool m_customPointer;
    int m_tabIndex;
    bool m_ownFont;
    QFont m_font;
    QPalette m_palette;
    bool m_fillsBack;
    ui::AccessibleSpec m_accessible;
    QString m_accessibleName;
    std::vector<QtControl*> m_labelled;
    QPointer<QWidget> m_widget;
    std::string m_caption;
};

QtForm::QtForm(QtToolkit& toolkit, const ui::FormLayout& layout, ui::FormEvents events)
    : m_toolkit(toolkit), m_events(std::move(events))
{
    build(layout);
}

QtForm::~QtForm()
{
    delete m_window.data();
}

void QtForm::build(const ui::FormLayout& layout)
{
    auto* window = new FormWindow;
    m_window = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->mayClose = [this] { return userMayClose(); };
    window->onClosed = [this] { closed(); };
    window->setWindowTitle(QString::fromStdString(layout.title));
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, toQColor(layout.back, windowPalette));
    window->setPalette(windowPalette);
    window->setAutoFillBackground(true);
    window->resize(ui::pixelsFromTwips(layout.clientWidth), ui::pixelsFromTwips(layout.clientHeight));
    m_icon = layout.icon;
    m_pointerIcon = layout.pointerIcon;
    m_pointerHot = QPoint(layout.pointerHotX, layout.pointerHotY);

    for (const ui::ControlSpec& spec : layout.controls) {
        auto control = std::make_unique<QtControl>(*this, spec, window->palette(), window->font());
        if (auto click = m_events.click.find(spec.name); click != m_events.click.end())
            control->onClick = [this, handler = click->second] { m_toolkit.dispatch(handler); };
        if (auto key = m_events.keyPress.find(spec.name); key != m_events.keyPress.end()) {
            control->onKeyPress = [this, handler = key->second](int& keyAscii) {
                m_toolkit.dispatch([&] { handler(keyAscii); });
            };
        }
        control->setText(spec.caption);
        if (spec.fore)
            control->setForeColour(*spec.fore);
        if (!ui::formDrawsUntilMade(spec.kind, spec.caption))
            makeWidgetNow(*control);
        if (ui::takesFocus(spec.kind) && (!m_firstFocus || spec.tabIndex < m_firstFocus->tabIndex()))
            m_firstFocus = control.get();
        m_controls.push_back(std::move(control));
    }

    for (const auto& control : m_controls) {
        const std::string& by = control->accessible().labelledBy;
        if (by.empty())
            continue;
        for (const auto& label : m_controls) {
            if (label->name() == by)
                label->names(*control);
        }
    }
    if (layout.readAloudOnOpen)
        window->setProperty(kAccessibleRole, int(QAccessible::Dialog));

    window->drawControls = [this](QPainter& painter) { drawControls(painter); };
    window->makeControls = [this] { makeWidgets(); };
}

const QCursor& QtForm::pointer()
{
    if (!m_pointer) {
        m_pointer = m_pointerIcon.empty() ? QCursor()
                                          : QCursor(picture(m_pointerIcon), m_pointerHot.x(), m_pointerHot.y());
    }
    return *m_pointer;
}

void QtForm::drawControls(QPainter& painter)
{
    const QStyle& style = *m_window->style();
    const QPalette::ColorGroup group = m_window->palette().currentColorGroup();
    for (const auto& control : m_controls) {
        if (!control->widget())
            control->drawOnForm(painter, style, group);
    }
}

void QtForm::redraw(const QRect& area)
{
    if (m_window)
        m_window->update(area);
}

void QtForm::makeWidgetNow(QtControl& control)
{
    if (!m_window)
        return;
    control.makeWidget(m_window);
    if (m_window->isVisible())
        control.widget()->show();
}

// A widget made after the others goes where the layout puts it among them,
// under the next control that has one.
void QtForm::makeWidgetInPlace(QtControl& control)
{
    makeWidgetNow(control);
    QWidget* made = control.widget();
    if (!made)
        return;
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [&](const auto& c) { return c.get() == &control; });
    for (++it; it != m_controls.end(); ++it) {
        if (QWidget* next = (*it)->widget()) {
            made->stackUnder(next);
            break;
        }
    }
}

void QtForm::focusOnceMade(QtControl* control, Qt::FocusReason reason)
{
    m_pendingFocus = control;
    m_pendingFocusReason = reason;
}

// Made after the first frame: each widget takes over the pixels the form drew
// for it, and the window looks the same throughout.
void QtForm::makeWidgets()
{
    if (m_widgetsMade || !m_window)
        return;
    m_widgetsMade = true;
    auto* window = static_cast<FormWindow*>(m_window.data());
    window->makeControls = nullptr;

    std::vector<QtControl*> tabOrder;
    for (const auto& control : m_controls) {
        if (QWidget* made = control->widget()) {
            made->raise();  // stacked in layout order, as the form drew them
        } else if (!control->waitsToSpeak()) {
            makeWidgetNow(*control);
        }
        if (ui::takesFocus(control->kind()))
            tabOrder.push_back(control.get());
    }
    for (const auto& control : m_controls)
        control->relateToLabelled();
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const QtControl* a, const QtControl* b) { return a->tabIndex() < b->tabIndex(); });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1]->widget(), tabOrder[i]->widget());
    if (QtControl* focus = std::exchange(m_pendingFocus, nullptr))
        focus->widget()->setFocus(m_pendingFocusReason);
    // The window manager reads the icon when it changes; no need to hold the
    // first frame for it.
    if (!m_icon.empty())
        window->setWindowIcon(QIcon(picture(m_icon)));
}

ui::Control& QtForm::control(std::string_view name)
{
    if (!m_unloaded) {
        for (const auto& control : m_controls) {
            if (control->name() == name)
                return *control;
        }
    }
    throw platform::Error(platform::ErrorKind::NoSuchControl, "No control is named '" + std::string(name) + "'");
}

QWidget* QtForm::widget(std::string_view name)
{
    makeWidgets();
    for (const auto& control : m_controls) {
        if (control->name() == name) {
            if (!control->widget())
                makeWidgetInPlace(*control);
            return control->widget();
        }
    }
    return nullptr;
}

void QtForm::show()
{
    if (m_unloaded || !m_window)
        return;
    if (!m_shown && !m_widgetsMade)
        static_cast<FormWindow*>(m_window.data())->watchNativeWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (!m_shown) {
        m_shown = true;
        if (m_firstFocus && !m_pendingFocus)
            m_firstFocus->focus(Qt::ActiveWindowFocusReason);
    }
}

void QtForm::unload()
{
    if (m_unloaded)
        return;
    if (m_window)
        static_cast<FormWindow*>(m_window.data())->closeByProgram();
    else
        closed();
}

bool QtForm::userMayClose()
{
    if (!m_events.closing)
        return true;
    bool allowed = true;
    m_toolkit.dispatch([&] { allowed = m_events.closing(); });
    // A handler that failed has ended the program, and the window goes too.
    return allowed || m_toolkit.hasEnded();
}

void QtForm::closed()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_events.unloaded)
        m_events.unloaded();
    m_toolkit.release(this);
}

QtToolkit::QtToolkit() : m_screenReaderArrival(std::make_unique<ScreenReaderArrival>(m_context.get()))
{
    Q_ASSERT(qApp);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setQuitOnLastWindowClosed(true);
    // Consulted before Qt's own, and only for widgets that ask for a role.
    QAccessible::installFactory(accessibleWithRole);
    QAccessible::installActivationObserver(m_screenReaderArrival.get());
    // The toolkit's own font, for what the layouts leave to it, such as the
    // "Close" button: the Arial stand-in at 12 points. Every text box lays out
    // its empty text in this font before it gets its own, so a font that the
    // main window uses anyway spares loading and matching one more at start-up.
    QApplication::setFont(messageFont());
}

QtToolkit::~QtToolkit()
{
    QAccessible::removeActivationObserver(m_screenReaderArrival.get());
}

std::unique_ptr<QtForm> QtToolkit::makeForm(const ui::FormLayout& layout, ui::FormEvents events)
{
    return std::make_unique<QtForm>(*this, layout, std::move(events));
}

int QtToolkit::showMessageBox(std::string_view text, std::string_view title, int style)
{
    const bool retry = (style & 7) == ui::kRetryCancel;
    QMessageBox box(messageIcon(style), QString::fromUtf8(title.data(), qsizetype(title.size())),
                    QString::fromUtf8(text.data(), qsizetype(text.size())),
                    retry ? QMessageBox::Retry | QMessageBox::Cancel : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // A message may name a path in any script, so its font may borrow faces.
    QFont font = messageFont();
    font.setStyleStrategy(QFont::PreferDefault);
    box.setFont(font);
    const int pressed = box.exec();
    if (!retry)
        return ui::kOk;
    return pressed == QMessageBox::Retry ? ui::kRetry : ui::kCancel;
}

void QtToolkit::quit(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

int QtToolkit::run()
{
    if (hasEnded())
        return exitCode();
    const int code = QApplication::exec();
    return hasEnded() ? exitCode() : code;
}

void QtToolkit::released()
{
    QTimer::singleShot(0, m_context.get(), [this] { destroyReleased(); });
}

}  // namespace trevnik::ui::qt
