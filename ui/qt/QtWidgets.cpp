/*
 * The widgets behind a form: a window that can draws its controls itself at first, and labels,
 * buttons and a line edit that report clicks and keys through callbacks. The window filters its
 * native window's events until the first exposure or input, then runs makeControls once and stops
 * filtering. Callbacks left empty are skipped.
 */
#include "ui/qt/QtWidgets.h"

#include "ui/Faces.h"
#include "ui/qt/QtPainting.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QWindow>

#include <utility>

namespace trevnik::ui::qt {

void FormWindow::closeByProgram()
{
    // Set before close(), which delivers closeEvent before it returns.
    m_closingByProgram = true;
    close();
}

void FormWindow::watchNativeWindow()
{
    // Makes the native window now, since windowHandle() is null before that and the filter must be
    // in place for the first expose event.
    create();
    if (QWindow* native = windowHandle())
        native->installEventFilter(this);
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // Asked only of the user's close: the program's own goes past it.
    if (!m_closingByProgram && mayClose && !mayClose()) {
        // A refused close leaves the window open, and onClosed is not called.
        event->ignore();
        return;
    }
    event->accept();
    if (onClosed)
        onClosed();
}

void FormWindow::paintEvent(QPaintEvent*)
{
    if (!drawControls)
        return;
    QPainter painter(this);
    drawControls(painter);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != windowHandle() || !makeControls)
        return QWidget::eventFilter(watched, event);
    // The event is delivered by hand so that the frame is out before the controls are made;
    // returning true then keeps Qt from delivering it a second time.
    if (event->type() == QEvent::Expose) {
        // Painted and flushed to the display server synchronously.
        watched->event(event);
        // An expose event also comes when a window gets hidden, and that one must not use up the
        // filter.
        if (windowHandle()->isExposed())
            controlsNeeded();
        return true;
    }
    // Input that comes before the first frame makes the controls too, and then goes on its normal
    // way.
    if (event->isInputEvent())
        controlsNeeded();
    return false;
}

void FormWindow::controlsNeeded()
{
    windowHandle()->removeEventFilter(this);
    // Emptied before it runs, so events that arrive while the controls are being made cannot start
    // it again.
    if (auto make = std::exchange(makeControls, nullptr))
        make();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the label and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

void PictureLabel::setPicture(const QImage& picture)
{
    m_picture = picture;
    updateGeometry();
    update();
}

QSize PictureLabel::sizeHint() const
{
    // In layout units: a 150x60 picture of ratio 1.5 asks for 100x40.
    return m_picture.deviceIndependentSize().toSize();
}

void PictureLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPicture(painter, m_picture);
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    paintFlatButton(painter, rect(), palette(), text(), isDown());

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        const QColor face = palette().color(QPalette::Button);
        // Tells the style which face lies under the focus frame, darkened just as paintFlatButton
        // darkens it.
        option.backgroundColor = isDown() ? face.darker(ui::kPressedFaceDarkness) : face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

namespace {

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace

void FlatButton::keyPressEvent(QKeyEvent* event)
{
    // Enter clicks here even where the button is not a dialog's default; repeats from a held key
    // go to the base class.
    if (isEnter(event) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void StandardButton::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void KeyReportingLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter on either part of the keyboard gives 13, "a" gives 97, and a key without text, such as
    // an arrow, stays 0 and skips the handler.
    int keyAscii = 0;
    if (isEnter(event))
        keyAscii = 13;
    else if (!event->text().isEmpty())
        keyAscii = event->text().at(0).unicode();
    if (keyAscii != 0 && onKeyPress) {
        // The handler may destroy this line edit, so no member is touched after the call until the
        // pointer is checked.
        QPointer<KeyReportingLineEdit> self(this);
        onKeyPress(keyAscii);
        if (!self)
            return;
        // A handler swallows the key by setting the code to 0; with any other value the line edit
        // handles the original key.
        if (keyAscii == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace trevnik::ui::qt
