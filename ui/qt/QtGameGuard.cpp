/*
 * Claims the program's folder through a socket and, once it is held, answers requests on that
 * socket by raising the main window. claimProgramFolder wraps a held socket in a guard; watch then
 * ties the guard to a window and has Qt's event loop report when the socket can be read. Requests
 * are served here only after watch has succeeded.
 */
#include "ui/qt/QtGameGuard.h"

#include "platform/posix/GameSocket.h"
#include "ui/qt/QtToolkit.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <memory>
#include <utility>

namespace trevnik::ui::qt {

namespace {

void bringForward(QWidget& window, const platform::posix::RaiseRequest& request)
{
    // Wayland lets a window take the focus only with a token that the
    // compositor gave the start that asks for it; Qt reads it from here.
    if (!request.activationToken.empty())
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(request.activationToken));
    // Clears the minimized bit alone, so a maximized window comes back maximized.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

class QtGameGuard final : public GameGuard {
public:
    explicit QtGameGuard(std::unique_ptr<platform::posix::GameSocket> socket) : m_socket(std::move(socket)) {}

    void watch(ui::Form& mainWindow) override
    {
        auto* form = dynamic_cast<QtForm*>(&mainWindow);
        // A form whose window is already gone is passed over, and once a window is watched a later
        // call changes nothing.
        if (!form || !form->window() || m_notifier)
            return;
        m_window = form->window();
        m_notifier = std::make_unique<QSocketNotifier>(m_socket->descriptor(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            m_socket->serve([this](const platform::posix::RaiseRequest& request) {
                // The pointer turns null when the window is destroyed; requests are then served
                // without raising anything.
                if (m_window)
                    bringForward(*m_window, request);
            });
        });
    }

private:
    std::unique_ptr<platform::posix::GameSocket> m_socket;
    QPointer<QWidget> m_window;
    // Goes before the socket whose descriptor it watches.
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace

GuardClaim claimProgramFolder(const std::string& programFolder)
{
    platform::posix::SocketClaim claim = platform::posix::claimFolder(programFolder);
    GuardClaim result;
    result.heldElsewhere = claim.heldElsewhere;
    if (claim.held)
        result.guard = std::make_unique<QtGameGuard>(std::move(claim.held));
    return result;
}

}  // namespace trevnik::ui::qt
