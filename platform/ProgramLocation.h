#pragma once
// Where the running executable lives, and where the user's own data goes.

#include <string>
#include <string_view>

namespace trevnik::platform {

// The running executable's full path, as the system gives it. Throws
// Error(FileIo).
std::string programPath();

// The folder that holds the running executable, as a native path without a
// trailing separator.
std::string programFolder();

// The running executable's own file name, as it is called now.
std::string programFileName();

// Whether the running executable is the installed program. On Linux its
// desktop entry is where an install puts it beside the program (for
// /usr/bin/trevnik, /usr/share/applications/<id>.desktop), under whatever
// prefix; on Windows its folder is the one the Windows Installer package
// recorded. A copy anywhere else is portable.
bool isInstalledProgram();

// The user's own folder for the data of the program called `name`, made
// when missing: $XDG_DATA_HOME/name (~/.local/share/name by default) on
// Linux, name in the roaming application data folder on Windows. Without a
// trailing separator. Throws Error(FileIo).
std::string userDataFolder(const std::string& name);

// The separator of native paths: "\" on Windows, "/" elsewhere.
const char* pathSeparator() noexcept;

// Every character that separates the parts of a native path: Windows takes
// "/" as well as "\".
const char* pathSeparators() noexcept;

// Whether `folder`, the part of a path before a separator, is a root that
// needs that separator: "" (of "/x") everywhere, and on Windows a drive such
// as "C:" (of "C:\x"), since "C:" alone means the drive's current folder.
bool isRootWithoutSeparator(std::string_view folder) noexcept;

}  // namespace trevnik::platform
