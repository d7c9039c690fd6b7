#pragma once
// The program put together: the game, its main window with every action
// wired, the one instructions window, the desktop shortcut and the links, and
// the guard that keeps one game per program folder.

#include "desktop/DesktopShortcut.h"
#include "ui/GameGuard.h"
#include "platform/ScriptingShell.h"
#include "ui/Toolkit.h"
#include "platform/UrlOpener.h"
#include "quiz/Game.h"

#include <memory>
#include <string>

namespace trevnik::screens {

class Application {
public:
    // Without a guard factory every start opens a game of its own.
    Application(ui::Toolkit& toolkit, quiz::Services services, platform::ScriptingShellFactory createShell,
                platform::UrlOpener& opener, ui::GameGuardFactory claimFolder = {});
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates the main window, which runs the start-up, and shows it. When
    // another game holds the program folder, that one was asked to come to
    // the front instead: no window is made, the program ends with exit code 0,
    // and this returns null.
    ui::Form* start();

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
    ui::Form* instructionsWindow() const { return m_instructionsWindow; }

private:
    ui::Toolkit& m_toolkit;
    quiz::Game m_game;
    desktop::DesktopShortcut m_functions;
    platform::UrlOpener& m_opener;
    ui::GameGuardFactory m_claimFolder;
    ui::Form* m_instructionsWindow = nullptr;
    // Held from before the main window is made until it unloads.
    std::unique_ptr<ui::GameGuard> m_guard;
};

}  // namespace trevnik::screens
