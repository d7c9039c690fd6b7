#include "screens/Application.h"

#include "desktop/Links.h"
#include "platform/Error.h"
#include "platform/Translation.h"
#include "screens/MainWindow.h"
#include "screens/InstructionsWindow.h"

#include <exception>
#include <utility>

namespace trevnik::screens {

Application::Application(ui::Toolkit& toolkit, quiz::Services services,
                         platform::ScriptingShellFactory createShell, platform::UrlOpener& opener,
                         ui::GameGuardFactory claimFolder)
    : m_toolkit(toolkit),
      m_game(toolkit, std::move(services)),
      m_functions(m_game.macros().ProgramPath, std::move(createShell)),
      m_opener(opener),
      m_claimFolder(std::move(claimFolder))
{
}

ui::Form* Application::start()
{
    if (m_claimFolder) {
        // A guard that cannot be set up leaves the game as it was without
        // one: it never keeps the game from starting. Scores that have no
        // place fail again at start-up, with its message.
        try {
            m_game.placeScoreFile();
            std::string folder = m_game.macros().ScoreFolder;
            folder.pop_back();  // its separator
            ui::GuardClaim claim = m_claimFolder(folder);
            if (claim.heldElsewhere) {
                m_toolkit.endProgram(0);
                return nullptr;
            }
            m_guard = std::move(claim.guard);
        } catch (const std::exception&) {
            m_guard.reset();
        }
    }

    MainWindowActions actions;
    actions.showInstructions = [this] { showInstructions(); };
    actions.createShortcut = [this] { createShortcut(); };
    actions.openLink = [this](const std::string& control) { openLink(control); };
    ui::FormEvents events = mainWindowEvents(m_game, std::move(actions));
    // The guard is the main window's: the instructions window may stay open
    // after it, and a new start is then a new game.
    events.unloaded = [this] { m_guard.reset(); };
    ui::Form& mainWindow = m_toolkit.createForm(mainWindowLayout(), std::move(events));
    mainWindow.show();
    if (m_guard)
        m_guard->watch(mainWindow);
    return &mainWindow;
}

void Application::showInstructions()
{
    if (!m_instructionsWindow)
        m_instructionsWindow = &m_toolkit.createForm(instructionsWindowLayout(), instructionsWindowEvents([this] { m_instructionsWindow = nullptr; }));
    m_instructionsWindow->show();
}

void Application::createShortcut()
{
    quiz::QuizState& m = m_game.macros();
    m.SetProgramFolder();
    m.ProgramPath = m.ProgramFolder + m.ProgramFileName;
    try {
        m_functions.CreateDesktopShortcut();
    } catch (const platform::Error& error) {
        const std::string& folder = m_functions.desktopFolder();
        std::string text = platform::tr("The shortcut could not be put on the desktop.") + "\n\n";
        if (!folder.empty())
            // TRANSLATORS: after "The shortcut could not be put on the desktop.";
            // %1 is the folder's path.
            text += platform::trFormat("Desktop folder: %1", folder) + "\n\n";
        text += error.what();
        // TRANSLATORS: the title of a message box.
        m_toolkit.messageBox(text, platform::tr("Desktop shortcut"), ui::kCriticalStop);
    }
}

void Application::openLink(const std::string& control)
{
    desktop::openLink(m_opener, control);
}

}  // namespace trevnik::screens
