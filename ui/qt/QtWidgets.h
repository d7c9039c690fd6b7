#pragma once
// The widgets the Qt backend builds controls from. Each reports a click or a
// key through a callback and draws its caption as plain text.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

class QPainter;

namespace trevnik::ui::qt {

// A caption as a label shows it: a lone CR or CR LF breaks the line, and
// trailing blanks keep their width.
QString displayText(const QString& caption);

class ClickableLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Draws a flat button's face, frame and caption into `rect` in the painter's
// font: what FlatButton draws, without the focus frame.
void paintFlatButton(QPainter& painter, const QRect& rect, const QPalette& palette, const QString& caption,
                     bool down);

// A flat button filled with its back colour whose caption wraps at word
// boundaries when it is wider than the button.
class FlatButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The system's push button; Enter clicks it as Space does.
class StandardButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A single-line box that reports each typed character's code before acting
// on it; a handler that sets the code to 0 swallows the key.
class AnswerBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(int& keyAscii)> onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trevnik::ui::qt
