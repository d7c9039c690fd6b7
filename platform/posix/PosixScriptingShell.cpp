// The scripting shell on freedesktop systems (GNOME, KDE and the rest): a
// shortcut is a launcher file, "NAME.desktop", that the desktop starts when
// it is double-clicked.

#include "platform/ScriptingShell.h"

#include "platform/Encoding.h"
#include "platform/Error.h"
#include "platform/LauncherIcon.h"
#include "platform/posix/XdgFolders.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trevnik::platform {
namespace {

using posix::baseFolder;
using posix::folderOf;
using posix::homeFolder;
using posix::isFolder;
using posix::makeFolders;
using posix::withoutTrailingSlashes;

[[noreturn]] void fail(const std::string& what, const std::string& path, int error)
{
    throw Error(ErrorKind::FileIo, what + " '" + path + "': " + std::strerror(error));
}

// The value of XDG_<key>_DIR in user-dirs.dirs, read as xdg-user-dirs
// writes it: XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path, with
// backslash escapes inside the quotes. The last line for the key wins, as
// when a shell reads the file. Empty when there is none.
std::string userDir(const std::string& key)
{
    std::ifstream file(baseFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
    const std::string prefix = "XDG_" + key + "_DIR";
    std::string result;
    std::string line;
    while (std::getline(file, line)) {
        std::string_view p = line;
        auto skipBlanks = [&p] {
            while (!p.empty() && (p.front() == ' ' || p.front() == '\t'))
                p.remove_prefix(1);
        };
        skipBlanks();
        if (p.substr(0, prefix.size()) != prefix)
            continue;
        p.remove_prefix(prefix.size());
        skipBlanks();
        if (p.empty() || p.front() != '=')
            continue;
        p.remove_prefix(1);
        skipBlanks();
        if (p.empty() || p.front() != '"')
            continue;
        p.remove_prefix(1);

        std::string value;
        if (p.substr(0, 6) == "$HOME/") {
            value = homeFolder() + "/";
            p.remove_prefix(6);
        } else if (p.empty() || p.front() != '/') {
            continue;
        }
        while (!p.empty() && p.front() != '"') {
            if (p.front() == '\\' && p.size() > 1)
                p.remove_prefix(1);
            value += p.front();
            p.remove_prefix(1);
        }
        result = withoutTrailingSlashes(value);
    }
    return result;
}

std::string desktopFolder()
{
    const std::string configured = userDir("DESKTOP");
    return configured.empty() ? homeFolder() + "/Desktop" : configured;
}

[[noreturn]] void failText(const std::string& text, const char* what)
{
    throw Error(ErrorKind::FileIo, std::string("Cannot write a launcher for the ") + what + " '" + text +
                                       "': it holds a character that a launcher cannot hold");
}

// Launcher files are UTF-8, and their values cannot hold control characters
// other than the escaped line break, tab and carriage return.
void checkLauncherText(const std::string& text, const char* what)
{
    if (!isValidUtf8(text))
        failText(text, what);
    for (const char c : text) {
        if ((c >= 0 && c < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7F)
            failText(text, what);
    }
}

// A value of type string: backslash and the escapable control characters
// are escaped, and blanks at either end, which readers would trim.
std::string stringValue(const std::string& text)
{
    std::string out;
    std::size_t leading = 0;
    while (leading < text.size() && text[leading] == ' ')
        ++leading;
    std::size_t trailing = text.size();
    while (trailing > leading && text[trailing - 1] == ' ')
        --trailing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            out += i < leading || i >= trailing ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One argument of Exec, before the escapes of a string value, which turn
// each backslash into two. It is always quoted, so that no character of a
// path can split it: inside the quotes the double quote, backquote, dollar
// and backslash take a backslash, and a literal % is written %%.
std::string execArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    quoted += '"';
    return quoted;
}

// The Exec value that starts `program` with no arguments. GLib and KDE look
// for the program before they turn %% back into %, so they would refuse a
// launcher whose program path holds a percent sign. Such a path is handed to
// /bin/sh as an argument instead, and sh's exec starts that very file.
std::string execLine(const std::string& program)
{
    if (program.find('%') == std::string::npos)
        return stringValue(execArgument(program));
    return stringValue(execArgument("/bin/sh") + " " + execArgument("-c") + " " + execArgument("exec \"$0\"") +
                       " " + execArgument(program));
}

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Replaces `path` with `bytes` in one step: a hidden temporary file in the
// same folder is written, synced, given its mode and renamed over the old
// file, and the folder is synced. On failure the temporary file is removed.
void replaceFile(const std::string& path, std::string_view bytes, mode_t mode)
{
    std::string temporary = folderOf(path) + "/." + fileNameOf(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        fail("Cannot create", temporary, errno);
    bool closeTried = false;
    try {
        for (std::string_view rest = bytes; !rest.empty();) {
            const ssize_t count = ::write(fd, rest.data(), rest.size());
            if (count >= 0)
                rest.remove_prefix(static_cast<std::size_t>(count));
            else if (errno != EINTR)
                fail("Cannot write", temporary, errno);
        }
        // mkostemp made it 0600; fchmod is not narrowed by the umask, so
        // the mode is exactly the one asked for.
        if (::fchmod(fd, mode) != 0)
            fail("Cannot set the mode of", temporary, errno);
        if (::fsync(fd) != 0)
            fail("Cannot sync", temporary, errno);
        closeTried = true;
        if (::close(fd) != 0)
            fail("Cannot close", temporary, errno);
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            fail("Cannot rename '" + temporary + "' to", path, errno);
    } catch (...) {
        if (!closeTried)
            ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Desktops that ask before they start a launcher (GNOME's file manager)
// start it at once when it is marked trusted. Without gio, or when it fails,
// the launcher still works after that one question.
void markTrusted(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string program = "gio";
    std::string verb = "set";
    std::string file = path;
    std::string attribute = "metadata::trusted";
    std::string value = "true";
    char* argv[] = {program.data(), verb.data(), file.data(), attribute.data(), value.data(), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "gio", &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return;
    // gio answers at once; one that hangs on a missing session bus must not
    // hang the game with it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const pid_t done = ::waitpid(child, nullptr, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The program's icon, installed where the user's own icons live, so that
// the launcher shows it wherever the program itself is.
std::string installIcon()
{
    const std::string folder = baseFolder("XDG_DATA_HOME", "/.local/share") + "/icons";
    makeFolders(folder);
    const std::string path = folder + "/quorrin.png";
    replaceFile(path, launcherIconPng(), 0644);
    return path;
}

class LauncherShortcut final : public Shortcut {
public:
    explicit LauncherShortcut(std::string path) : m_path(std::move(path)) {}

    void setDescription(const std::string& text) override { m_description = text; }
    void setTargetPath(const std::string& path) override { m_target = path; }
    // A launcher has no key for the window's first state (style 3 asks for
    // a maximised window): the desktop and the program decide it.
    void setWindowStyle(int) override {}
    void setWorkingDirectory(const std::string& path) override { m_workingDirectory = path; }

    void save() override
    {
        const std::string folder = folderOf(m_path);
        if (!isFolder(folder))
            throw Error(ErrorKind::FileIo, "Cannot save '" + m_path + "': the folder does not exist");
        if (m_target.empty())
            throw Error(ErrorKind::FileIo, "Cannot save '" + m_path + "': the shortcut has no target");
        checkLauncherText(m_target, "program");
        checkLauncherText(m_workingDirectory, "folder");
        checkLauncherText(m_description, "description");
        std::string name = fileNameOf(m_path);
        if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
            name.erase(dot);
        checkLauncherText(name, "name");

        const std::string icon = installIcon();
        std::string text = "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Version=1.0\n";
        text += "Name=" + stringValue(name) + "\n";
        if (!m_description.empty())
            text += "Comment=" + stringValue(m_description) + "\n";
        text += "Exec=" + execLine(m_target) + "\n";
        if (!m_workingDirectory.empty())
            text += "Path=" + stringValue(m_workingDirectory) + "\n";
        text += "Terminal=false\n";
        text += "Icon=" + stringValue(icon) + "\n";

        // Executable, as desktops require before they start a launcher, and
        // writable by its owner only, as they require of a trusted one.
        replaceFile(m_path, text, 0755);
        markTrusted(m_path);
    }

private:
    std::string m_path;
    std::string m_description;
    std::string m_target;
    std::string m_workingDirectory;
};

class LauncherShell final : public ScriptingShell {
public:
    std::string specialFolders(const std::string& name) override
    {
        if (name != "Desktop")
            throw Error(ErrorKind::FileIo, "No special folder is named '" + name + "'");
        return desktopFolder();
    }

    std::unique_ptr<Shortcut> createShortcut(const std::string& path) override
    {
        return std::make_unique<LauncherShortcut>(path);
    }

    std::string extension() const override { return ".desktop"; }
};

}  // namespace

std::unique_ptr<ScriptingShell> createScriptingShell()
{
    return std::make_unique<LauncherShell>();
}

}  // namespace trevnik::platform
