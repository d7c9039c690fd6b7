/*
 * Keeps a control's state and mirrors it into a widget that may not exist yet. The setters store
 * the new caption, colour or name first, then pass it to the widget if there is one. When the form
 * calls makeWindow, the widget is built from that stored state, so earlier changes are not lost.
 * Focus asked for before then is left with the form, except that a text box gets its widget at
 * once.
 */
#include "ui/qt/QtControl.h"

#include "ui/Captions.h"
#include "ui/ControlRules.h"
#include "ui/Metrics.h"
#include "ui/qt/QtAccessibility.h"
#include "ui/qt/QtForm.h"
#include "ui/qt/QtResources.h"
#include "ui/qt/QtWidgets.h"

#include <QApplication>

#include <limits>

namespace trevnik::ui::qt {

namespace {

// Each number is rounded by itself at 96 dpi: left 100 and width 100 twips (6.67 pixels) both
// become 7, which puts the right edge at 14, while 200 twips alone give 13.
QRect pixelRect(const ui::Rect& r)
{
    return QRect(ui::pixelsFromTwips(r.left), ui::pixelsFromTwips(r.top), ui::pixelsFromTwips(r.width),
                 ui::pixelsFromTwips(r.height));
}

// Gives the horizontal part only; makeKindWidget adds the vertical one for a label.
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

}  // namespace

QString shownCaption(std::string_view caption)
{
    return QString::fromStdString(ui::shownCaption(caption, "\n"));
}

// m_font reads m_ownFont, so m_ownFont has to stay declared before it. What the layout's font
// leaves unset is resolved from the form's font.
QtControl::QtControl(QtForm& form, const ui::ControlSpec& spec, const QPalette& formPalette, const QFont& formFont)
    : m_form(form), m_kind(spec.kind), m_name(spec.name), m_geometry(pixelRect(spec.rect)),
      m_alignment(toQtAlignment(spec.alignment)), m_picture(spec.picture),
      m_customPointer(spec.pointer == ui::Pointer::Custom), m_tabIndex(spec.tabIndex),
      m_ownFont(spec.font.has_value()), m_font(m_ownFont ? form.shared(nativeFont(*spec.font).resolve(formFont)) : formFont),
      m_palette(formPalette), m_fillsBack(spec.kind == ui::ControlKind::Line), m_accessible(spec.accessible),
      m_accessibleName(QString::fromStdString(spec.accessible.name))
{
    // A line is a filled rectangle one pixel high: its background takes the text colour, unless
    // the layout gives a back colour below.
    if (m_kind == ui::ControlKind::Line) {
        m_geometry.setHeight(1);
        m_palette.setColor(QPalette::Window, m_palette.color(QPalette::WindowText));
    }
    // Labels, buttons and text boxes take their background from different palette roles, so all
    // three are set.
    if (spec.back) {
        const QColor back = nativeColour(*spec.back, m_palette);
        m_palette.setColor(QPalette::Window, back);
        m_palette.setColor(QPalette::Button, back);
        m_palette.setColor(QPalette::Base, back);
        m_fillsBack = true;
    }
    m_palette = form.shared(m_palette);
}

// m_widget is set before showCaption, which looks at it to choose where the text goes; a text box
// with text would otherwise ask the form for a widget again, without end.
void QtControl::makeWindow(QWidget* window)
{
    QWidget* widget = makeKindWidget(window);
    setUpWidget(*widget);
    showRole(*widget);
    m_widget = widget;
    showCaption();
    if (!m_accessibleName.isEmpty())
        widget->setAccessibleName(m_accessibleName);
}

// Copies onClick and onKeyPress into the widget, so the form must have set them first; assigning
// them later does not reach a widget already made.
QWidget* QtControl::makeKindWidget(QWidget* window)
{
    switch (m_kind) {
    case ui::ControlKind::Label: {
        auto* label = new ClickableLabel(window);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(m_alignment | Qt::AlignTop);
        label->onClick = onClick;
        return label;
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
        return button;
    }
    case ui::ControlKind::TextBox: {
        auto* box = new KeyReportingLineEdit(window);
        box->setAlignment(Qt::AlignCenter);
        // QLineEdit stops at 32767 characters unless told otherwise.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->onKeyPress = onKeyPress;
        return box;
    }
    case ui::ControlKind::Picture: {
        auto* label = new PictureLabel(window);
        label->setPicture(pictureImage(m_picture));
        label->onClick = onClick;
        return label;
    }
    case ui::ControlKind::Line:
        break;
    }
    return new QWidget(window);
}

void QtControl::setUpWidget(QWidget& widget)
{
    widget.setGeometry(m_geometry);
    widget.setObjectName(QString::fromStdString(m_name));
    if (m_ownFont)
        widget.setFont(m_font);
    widget.setPalette(m_palette);
    widget.setAutoFillBackground(m_fillsBack);
    if (m_customPointer)
        widget.setCursor(m_form.customPointer());
    if (!ui::takesFocus(m_kind))
        widget.setFocusPolicy(Qt::NoFocus);
}

void QtControl::showRole(QWidget& widget) const
{
    if (m_accessible.status)
        setAccessibleRole(widget, QAccessible::Notification);
    else if (m_accessible.link)
        setAccessibleRole(widget, QAccessible::Link);
    // Qt's accessible label is a graphic only while it has a pixmap, which a
    // picture that paints itself does not.
    else if (m_kind == ui::ControlKind::Picture)
        setAccessibleRole(widget, QAccessible::Graphic);
}

void QtControl::names(QtControl& control)
{
    // Names the control at once as well, since the label's caption was set before the relation was
    // known.
    m_labelled.push_back(&control);
    control.setAccessibleName(spokenCaption());
}

void QtControl::relateToLabelled()
{
    // A label has room for one buddy, so just the first control it names is related.
    auto* label = qobject_cast<QLabel*>(m_widget.data());
    if (label && !m_labelled.empty() && m_labelled.front()->widget())
        label->setBuddy(m_labelled.front()->widget());
}

std::string QtControl::text() const
{
    // What the user types reaches the box but not m_caption, so the box is asked while it exists.
    if (auto* box = qobject_cast<QLineEdit*>(m_widget.data()))
        return box->text().toStdString();
    return m_caption;
}

void QtControl::setText(std::string_view text)
{
    m_caption = std::string(text);
    showCaption();
    const QString spoken = spokenCaption();
    for (QtControl* labelled : m_labelled)
        labelled->setAccessibleName(spoken);
    // Other controls keep the accessible name from the layout or from their label. A caption "3 *
    // 4" with "*" said as "times" is named "3 times 4".
    if (!m_accessible.spoken.empty() || m_accessible.status)
        setAccessibleName(spoken);
}

void QtControl::announce(std::string_view spoken)
{
    if (!m_accessible.status)
        return;
    // The name is stored first, so a widget made now already carries it when it appears.
    setAccessibleName(QString::fromUtf8(spoken.data(), qsizetype(spoken.size())));
    if (!m_widget) {
        m_form.makeWindowInPlace(*this);
        return;
    }
    // Screen readers speak a notification as it appears, and Qt tells them
    // nothing else they would speak: so it appears again, within one pass of
    // the event loop, which draws nothing in between.
    if (m_widget->isVisible()) {
        m_widget->hide();
        m_widget->show();
    }
}

void QtControl::setForeColour(ui::Colour colour)
{
    const QColor c = nativeColour(colour, QApplication::palette());
    m_palette.setColor(QPalette::WindowText, c);
    m_palette.setColor(QPalette::ButtonText, c);
    m_palette.setColor(QPalette::Text, c);
    m_palette = m_form.shared(m_palette);
    if (m_widget)
        m_widget->setPalette(m_palette);
    else
        m_form.redraw(m_geometry);
}

void QtControl::setFocus()
{
    focus(Qt::OtherFocusReason);
}

// A text box with the focus shows it with its frame and cursor, which the
// form leaves to the system.
void QtControl::focus(Qt::FocusReason reason)
{
    if (!m_widget && m_kind == ui::ControlKind::TextBox)
        m_form.makeWindowNow(*this);
    if (m_widget)
        m_widget->setFocus(reason);
    else
        m_form.focusOnceMade(this, reason);
}

QString QtControl::spokenCaption() const
{
    return QString::fromStdString(ui::spokenText(m_accessible, m_caption));
}

void QtControl::setAccessibleName(const QString& name)
{
    m_accessibleName = name;
    if (m_widget)
        m_widget->setAccessibleName(name);
}

// Can run twice for a text box with text: the first pass, with no widget, has the form make one,
// and makeWindow then calls this again to fill it.
void QtControl::showCaption()
{
    const QString caption = QString::fromStdString(m_caption);
    if (auto* box = qobject_cast<QLineEdit*>(m_widget.data()))
        box->setText(caption);
    else if (auto* button = qobject_cast<QPushButton*>(m_widget.data()))
        button->setText(caption);
    else if (auto* label = qobject_cast<QLabel*>(m_widget.data()))
        label->setText(shownCaption(m_caption));
    else if (m_kind == ui::ControlKind::TextBox && !caption.isEmpty())
        m_form.makeWindowNow(*this);
    else if (!m_widget)
        m_form.redraw(m_geometry);
}

}  // namespace trevnik::ui::qt
