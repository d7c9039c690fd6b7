#pragma once
// The program put together: the game, its main window with every action
// wired, the one instructions window, the desktop shortcut and the links.

#include "desktop/ModFunctions.h"
#include "platform/ScriptingShell.h"
#include "platform/Toolkit.h"
#include "platform/UrlOpener.h"
#include "quiz/Game.h"

#include <string>

namespace trevnik::windows {

class Application {
public:
    Application(ui::Toolkit& toolkit, quiz::Services services, platform::ScriptingShellFactory createShell,
                platform::UrlOpener& opener);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates the main window, which runs the start-up, and shows it.
    ui::Form& start();

    // "Playing instructions": opens the window, or brings the open one to
    // the front.
    void showInstructions();
    // "Create a desktop shortcut". A failure is told in a message box, and
    // the game goes on.
    void createShortcut();
    // A click of a sponsor picture or a link label.
    void openLink(const std::string& control);

    quiz::Game& game() { return m_game; }
    // The open instructions window, or null.
    ui::Form* frmInst() const { return m_frmInst; }

private:
    ui::Toolkit& m_toolkit;
    quiz::Game m_game;
    desktop::ModFunctions m_functions;
    platform::UrlOpener& m_opener;
    ui::Form* m_frmInst = nullptr;
};

}  // namespace trevnik::windows
