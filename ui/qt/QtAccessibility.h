#pragma once
// What the Qt backend tells screen readers beyond what Qt's own accessible
// widgets say: the role of a widget whose class would not say what it is (a
// status message, a link, a window read out like a dialog), and the window
// that was already active when a screen reader connected, shown to it again.

#include <QAccessible>

#include <chrono>

class QObject;
class QString;
class QWidget;

namespace trevnik::ui::qt {

// Screen readers see `widget` in this role in place of its class's own. Set
// before a screen reader first asks for the widget: Qt keeps what it made then.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// Qt's accessible interface for a widget given a role, null for any other;
// for QAccessible::installFactory.
QAccessibleInterface* accessibleWithRole(const QString& className, QObject* object);

// A screen reader that connects once a window is already active hears
// nothing of it: Qt's link to it comes up after the start, and Qt tells it of
// an activation only when the window system reports one, never of one the
// program sends. So a window that was active before the link came up is
// deactivated and activated again inside Qt, a moment later, once the screen
// reader knows the program; it then says the window's title and the focus as
// at any start. On a busy machine the link often comes up that late. A window
// activated since was heard, and is left alone.
class ScreenReaderArrival final : public QAccessible::ActivationObserver {
public:
    // The activation waits in `context`, so that it does not outlive it.
    explicit ScreenReaderArrival(QObject* context) : m_context(context) {}

    void accessibilityActiveChanged(bool active) override;

private:
    static constexpr std::chrono::milliseconds kLinkSettles{500};
    QObject* m_context;
};

}  // namespace trevnik::ui::qt
