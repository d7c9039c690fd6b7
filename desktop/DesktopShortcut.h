#pragma once
// The desktop shortcut: a shortcut named "Quorrin" on the current user's
// desktop that starts the program, made through the scripting shell.

#include "platform/ScriptingShell.h"

#include <string>

namespace trevnik::desktop {

class DesktopShortcut {
public:
    // `programPath` is the game's ProgramPath, read when the shortcut is made.
    DesktopShortcut(const std::string& programPath, platform::ScriptingShellFactory createShell);

    // Puts the shortcut on the desktop, or gives it its values again when it
    // is there already. Throws platform::Error when the shell cannot be had,
    // the desktop folder is missing or the shortcut cannot be saved.
    void CreateDesktopShortcut();

    // The desktop folder as the shell named it in the last call; empty when
    // that call failed before the shell could say.
    const std::string& desktopFolder() const { return m_desktopFolder; }

private:
    const std::string& m_programPath;
    platform::ScriptingShellFactory m_createShell;
    std::string m_desktopFolder;
};

}  // namespace trevnik::desktop
