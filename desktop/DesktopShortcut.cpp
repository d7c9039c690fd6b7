#include "desktop/DesktopShortcut.h"

#include "platform/ProgramLocation.h"

#include <utility>

namespace trevnik::desktop {

namespace {

constexpr const char* kShortcutName = "Quorrin";
constexpr int kMaximised = 3;

}  // namespace

DesktopShortcut::DesktopShortcut(const std::string& programPath, platform::ScriptingShellFactory createShell)
    : m_programPath(programPath), m_createShell(std::move(createShell))
{
}

void DesktopShortcut::CreateDesktopShortcut()
{
    m_desktopFolder.clear();
    std::unique_ptr<platform::ScriptingShell> shell = m_createShell();
    const std::string desktop = shell->specialFolders("Desktop");
    m_desktopFolder = desktop;
    std::unique_ptr<platform::Shortcut> shortcut =
        shell->createShortcut(desktop + platform::pathSeparator() + kShortcutName + shell->extension());
    shortcut->setDescription(kShortcutName);
    shortcut->setTargetPath(m_programPath);
    shortcut->setWindowStyle(kMaximised);
    // The desktop, not the program's folder: the program finds its score
    // file through its own location, wherever it is started from.
    shortcut->setWorkingDirectory(desktop);
    shortcut->save();
    shortcut.reset();
    shell.reset();
}

}  // namespace trevnik::desktop
