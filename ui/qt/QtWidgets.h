#pragma once
// The widgets the Qt backend builds its windows from: the form's own window,
// and those the controls are made of, which draw their captions as plain
// text. Each reports what the program handles (a close, a click, a key)
// through a callback.

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QPainter;

namespace trevnik::ui::qt {

// The top-level window. Until its form has made the controls' widgets it
// draws them itself, and it asks for them right after its first frame is on
// the screen, or before any input reaches it, whichever comes first.
class FormWindow : public QWidget {
public:
    std::function<bool()> mayClose;
    std::function<void()> onClosed;
    std::function<void(QPainter&)> drawControls;
    std::function<void()> makeControls;

    void closeByProgram();
    // The native window's events arrive here before any widget sees them.
    void watchNativeWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void controlsNeeded();

    bool m_closingByProgram = false;
};

class ClickableLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A picture, clickable, that paints itself from its image as the program
// carries it: a pixmap of an indexed image would be a 32-bit copy of it.
class PictureLabel : public ClickableLabel {
public:
    using ClickableLabel::ClickableLabel;
    void setPicture(const QImage& picture);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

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
class KeyReportingLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void(int& keyAscii)> onKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace trevnik::ui::qt
