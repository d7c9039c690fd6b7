#include "ui/qt/QtWidgets.h"

#include "ui/Captions.h"
#include "ui/Faces.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>

namespace trevnik::ui::qt {

QString displayText(const QString& caption)
{
    return QString::fromStdString(ui::shownCaption(caption.toStdString(), "\n"));
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

void paintFlatButton(QPainter& painter, const QRect& rect, const QPalette& palette, const QString& caption,
                     bool down)
{
    QColor face = palette.color(QPalette::Button);
    if (down)
        face = face.darker(ui::kPressedFaceDarkness);
    painter.fillRect(rect, face);
    painter.setPen(palette.color(QPalette::Shadow));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));

    painter.setPen(palette.color(QPalette::ButtonText));
    const QRect textArea = rect.adjusted(4, 0, -4, 0).translated(down ? QPoint(1, 1) : QPoint());
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, caption);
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

void AnswerBox::keyPressEvent(QKeyEvent* event)
{
    int keyAscii = 0;
    if (isEnter(event))
        keyAscii = 13;
    else if (!event->text().isEmpty())
        keyAscii = event->text().at(0).unicode();
    if (keyAscii != 0 && onKeyPress) {
        QPointer<AnswerBox> self(this);
        onKeyPress(keyAscii);
        if (!self)
            return;
        if (keyAscii == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace trevnik::ui::qt
