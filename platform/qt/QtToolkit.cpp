#include "platform/qt/QtToolkit.h"

#include "platform/Error.h"
#include "platform/qt/BakedPicture.h"
#include "platform/qt/QtWidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHash>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QResource>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <limits>

namespace trevnik::platform::qt {

namespace {

constexpr double kTwipsPerPixel = 15.0;

int pixels(int twips)
{
    return qRound(twips / kTwipsPerPixel);
}

QRect pixelRect(const ui::Rect& r)
{
    return QRect(pixels(r.left), pixels(r.top), pixels(r.width), pixels(r.height));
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

// The layouts name Windows fonts; these are the installed faces that stand in
// for them, metric-compatible where one exists.
struct FontSubstitute {
    const char* family;
    const char* installed;
    bool bold;  // the named face is itself a bold one
};
constexpr FontSubstitute kFontSubstitutes[] = {
    {"Arial Rounded MT Bold", "Quicksand", true},
    {"Arial Narrow", "Liberation Sans Narrow", false},
    {"Arial", "Liberation Sans", false},
};

QFont toQFont(const ui::Font& spec)
{
    QFont font;
    QStringList families{QString::fromStdString(spec.family)};
    bool bold = spec.bold;
    for (const FontSubstitute& s : kFontSubstitutes) {
        if (spec.family == s.family) {
            families.prepend(QString::fromLatin1(s.installed));
            bold = bold || s.bold;
        }
    }
    families.append(QStringLiteral("DejaVu Sans"));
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

bool takesFocus(ui::ControlKind kind)
{
    return kind == ui::ControlKind::Button || kind == ui::ControlKind::PushButton ||
           kind == ui::ControlKind::TextBox;
}

class FormWindow : public QWidget {
public:
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (onClosed)
            onClosed();
    }
};

}  // namespace

class QtControl final : public ui::Control {
public:
    QtControl(ui::ControlKind kind, std::string name, QWidget* widget)
        : m_kind(kind), m_name(std::move(name)), m_widget(widget)
    {
    }

    const std::string& name() const { return m_name; }
    QWidget* widget() const { return m_widget; }

    std::string text() const override
    {
        if (auto* box = qobject_cast<QLineEdit*>(m_widget.data()))
            return box->text().toStdString();
        return m_caption;
    }

    void setText(std::string_view text) override
    {
        m_caption = std::string(text);
        const QString caption = QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (auto* box = qobject_cast<QLineEdit*>(m_widget.data()))
            box->setText(caption);
        else if (auto* button = qobject_cast<QPushButton*>(m_widget.data()))
            button->setText(caption);
        else if (auto* label = qobject_cast<QLabel*>(m_widget.data()))
            label->setText(displayText(caption));
    }

    void setForeColour(ui::Colour colour) override
    {
        if (!m_widget)
            return;
        QPalette palette = m_widget->palette();
        const QColor c = toQColor(colour, QApplication::palette());
        palette.setColor(QPalette::WindowText, c);
        palette.setColor(QPalette::ButtonText, c);
        palette.setColor(QPalette::Text, c);
        m_widget->setPalette(palette);
    }

    void setFocus() override
    {
        if (m_widget)
            m_widget->setFocus(Qt::OtherFocusReason);
    }

private:
    ui::ControlKind m_kind;
    std::string m_name;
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
    window->onClosed = [this] { closed(); };
    window->setWindowTitle(QString::fromStdString(layout.title));
    if (!layout.icon.empty())
        window->setWindowIcon(QIcon(picture(layout.icon)));
    QPalette windowPalette = window->palette();
    windowPalette.setColor(QPalette::Window, toQColor(layout.back, windowPalette));
    window->setPalette(windowPalette);
    window->setAutoFillBackground(true);
    window->resize(pixels(layout.clientWidth), pixels(layout.clientHeight));

    QCursor customPointer;
    if (!layout.pointerIcon.empty())
        customPointer = QCursor(picture(layout.pointerIcon), layout.pointerHotX, layout.pointerHotY);

    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ui::ControlSpec& spec : layout.controls) {
        QWidget* widget = nullptr;
        auto click = m_events.click.find(spec.name);
        std::function<void()> onClick;
        if (click != m_events.click.end())
            onClick = [this, handler = click->second] { m_toolkit.dispatch(handler); };

        switch (spec.kind) {
        case ui::ControlKind::Label: {
            auto* label = new ClickableLabel(window);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment(toQtAlignment(spec.alignment) | Qt::AlignTop);
            label->onClick = onClick;
            widget = label;
            break;
        }
        case ui::ControlKind::Button:
        case ui::ControlKind::PushButton: {
            QPushButton* button = spec.kind == ui::ControlKind::Button
                                      ? static_cast<QPushButton*>(new FlatButton(window))
                                      : static_cast<QPushButton*>(new StandardButton(window));
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(Qt::StrongFocus);
            if (onClick)
                QObject::connect(button, &QPushButton::clicked, button, [onClick] { onClick(); });
            widget = button;
            break;
        }
        case ui::ControlKind::TextBox: {
            auto* box = new AnswerBox(window);
            box->setAlignment(Qt::AlignCenter);
            box->setMaxLength(std::numeric_limits<int>::max());
            if (auto key = m_events.keyPress.find(spec.name); key != m_events.keyPress.end()) {
                box->onKeyPress = [this, handler = key->second](int& keyAscii) {
                    m_toolkit.dispatch([&] { handler(keyAscii); });
                };
            }
            widget = box;
            break;
        }
        case ui::ControlKind::Picture: {
            auto* label = new ClickableLabel(window);
            label->setPixmap(picture(spec.picture));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->onClick = onClick;
            widget = label;
            break;
        }
        case ui::ControlKind::Line: {
            widget = new QWidget(window);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, palette.color(QPalette::WindowText));
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
            break;
        }
        }

        QRect geometry = pixelRect(spec.rect);
        if (spec.kind == ui::ControlKind::Line)
            geometry.setHeight(1);
        widget->setGeometry(geometry);
        widget->setObjectName(QString::fromStdString(spec.name));
        if (spec.font)
            widget->setFont(toQFont(*spec.font));
        QPalette palette = widget->palette();
        if (spec.back) {
            const QColor back = toQColor(*spec.back, palette);
            palette.setColor(QPalette::Window, back);
            palette.setColor(QPalette::Button, back);
            palette.setColor(QPalette::Base, back);
            widget->setAutoFillBackground(true);
        }
        widget->setPalette(palette);
        if (spec.pointer == ui::Pointer::Custom)
            widget->setCursor(customPointer);
        if (takesFocus(spec.kind))
            tabOrder.emplace_back(spec.tabIndex, widget);
        else
            widget->setFocusPolicy(Qt::NoFocus);

        auto control = std::make_unique<QtControl>(spec.kind, spec.name, widget);
        control->setText(spec.caption);
        if (spec.fore)
            control->setForeColour(*spec.fore);
        m_controls.push_back(std::move(control));
    }

    std::sort(tabOrder.begin(), tabOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    if (!tabOrder.empty())
        m_firstFocus = tabOrder.front().second;
}

ui::Control& QtForm::control(std::string_view name)
{
    if (!m_unloaded) {
        for (const auto& control : m_controls) {
            if (control->name() == name)
                return *control;
        }
    }
    throw Error(ErrorKind::NoSuchControl, "No control is named '" + std::string(name) + "'");
}

QWidget* QtForm::widget(std::string_view name) const
{
    for (const auto& control : m_controls) {
        if (control->name() == name)
            return control->widget();
    }
    return nullptr;
}

void QtForm::show()
{
    if (m_unloaded || !m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (!m_shown) {
        m_shown = true;
        if (m_firstFocus)
            m_firstFocus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void QtForm::unload()
{
    if (m_unloaded)
        return;
    if (m_window)
        m_window->close();
    else
        closed();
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

QtToolkit::QtToolkit()
{
    Q_ASSERT(qApp);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setQuitOnLastWindowClosed(true);
    // The toolkit's own font, for what the layouts leave to it, such as the
    // "Close" button: the Arial stand-in at 12 points. Every text box lays out
    // its empty text in this font before it gets its own, so a font that the
    // main window uses anyway spares loading and matching one more at start-up.
    QApplication::setFont(messageFont());
}

QtToolkit::~QtToolkit() = default;

ui::Form& QtToolkit::createForm(const ui::FormLayout& layout, ui::FormEvents events)
{
    auto load = events.load;
    m_forms.push_back(std::make_unique<QtForm>(*this, layout, std::move(events)));
    QtForm& form = *m_forms.back();
    if (load)
        dispatch([&] { load(form); });
    return form;
}

void QtToolkit::messageBox(std::string_view text, std::string_view title, int style)
{
    if (m_messageBoxHook) {
        m_messageBoxHook(text, title, style);
        return;
    }
    QMessageBox box(style == ui::kCriticalStop ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromUtf8(title.data(), qsizetype(title.size())),
                    QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // A message may name a path in any script, so its font may borrow faces.
    QFont font = messageFont();
    font.setStyleStrategy(QFont::PreferDefault);
    box.setFont(font);
    box.exec();
}

void QtToolkit::endProgram(int exitCode)
{
    if (m_ended)
        return;
    m_ended = true;
    m_exitCode = exitCode;
    // Copy first: closing a window releases its form from the list.
    std::vector<QtForm*> open;
    for (const auto& form : m_forms)
        open.push_back(form.get());
    for (QtForm* form : open)
        form->unload();
    QCoreApplication::exit(exitCode);
}

int QtToolkit::run()
{
    if (m_ended)
        return m_exitCode;
    const int code = QApplication::exec();
    return m_ended ? m_exitCode : code;
}

void QtToolkit::dispatch(const std::function<void()>& handler)
{
    if (m_ended)
        return;
    ui::runHandler(*this, handler);
}

void QtToolkit::release(QtForm* form)
{
    // The form may be running one of its own handlers now: destroy it once
    // control is back in the event loop.
    QTimer::singleShot(0, m_context.get(), [this, form] {
        auto it = std::find_if(m_forms.begin(), m_forms.end(),
                               [form](const auto& f) { return f.get() == form; });
        if (it != m_forms.end())
            m_forms.erase(it);
    });
}

}  // namespace trevnik::platform::qt
