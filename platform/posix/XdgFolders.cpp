/*
 * Finds the user's folders from the environment, with the password database as a fallback for the
 * home folder, and creates them on demand. A base folder is looked up first, then a name is
 * appended and the missing levels are made. Nothing is cached, so each lookup reads the
 * environment again.
 */
#include "platform/posix/XdgFolders.h"

#include "platform/Error.h"
#include "platform/ProgramLocation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevnik::platform {
namespace posix {
namespace {

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads as empty, since a std::string cannot be built from null.
    return value ? value : "";
}

}  // namespace

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "///" becomes "/" and not an empty string.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry gives 0 with found null. pw_dir points into buffer, so it is
        // copied before buffer goes.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            home = found->pw_dir;
    }
    return home.empty() ? "/" : withoutTrailingSlashes(home);
}

std::string baseFolder(const char* variable, const char* defaultUnderHome)
{
    const std::string value = environment(variable);
    if (isAbsolute(value))
        return withoutTrailingSlashes(value);
    return homeFolder() + defaultUnderHome;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void makeFolders(const std::string& path)
{
    if (path.empty() || isFolder(path))
        return;
    // Parents come first, as mkdir makes one level: with only "/a" present, "/a/b/c" makes "/a/b",
    // then itself.
    makeFolders(folderOf(path));
    // EEXIST is accepted because another process may create the folder after the check above.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw Error(ErrorKind::FileIo, "Cannot create the folder '" + path + "': " + std::strerror(errno));
}

}  // namespace posix

std::string userDataFolder(const std::string& name)
{
    const std::string folder = posix::baseFolder("XDG_DATA_HOME", "/.local/share") + "/" + name;
    posix::makeFolders(folder);
    return folder;
}

}  // namespace trevnik::platform
