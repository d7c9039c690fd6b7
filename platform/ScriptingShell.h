#pragma once
// The desktop's scripting shell as the shortcut procedure uses it: the path
// of a special folder, and a shortcut object that takes four values and is
// then saved. On Windows it is the Windows Script Host's "WScript.Shell"
// object; elsewhere it writes a freedesktop launcher. Every failure throws
// Error(FileIo) with what failed and the system's reason.

#include <functional>
#include <memory>
#include <string>

namespace trevnik::platform {

// A shortcut file in the making: nothing is written before save().
class Shortcut {
public:
    virtual ~Shortcut() = default;
    virtual void setDescription(const std::string& text) = 0;
    virtual void setTargetPath(const std::string& path) = 0;
    // 1 normal, 3 maximised, 7 minimised.
    virtual void setWindowStyle(int style) = 0;
    virtual void setWorkingDirectory(const std::string& path) = 0;
    // Writes the shortcut file, replacing one of the same name.
    virtual void save() = 0;
};

class ScriptingShell {
public:
    virtual ~ScriptingShell() = default;
    // The path of a special folder of the current user, such as "Desktop",
    // without a trailing separator. The folder need not exist.
    virtual std::string specialFolders(const std::string& name) = 0;
    // A shortcut to be saved at `path`, whose name ends in extension().
    virtual std::unique_ptr<Shortcut> createShortcut(const std::string& path) = 0;
    // ".lnk" for the Windows shell, ".desktop" for a freedesktop launcher.
    virtual std::string extension() const = 0;
};

using ScriptingShellFactory = std::function<std::unique_ptr<ScriptingShell>()>;

// The system's scripting shell. On Windows this creates the "WScript.Shell"
// object and so may throw.
std::unique_ptr<ScriptingShell> createScriptingShell();

}  // namespace trevnik::platform
