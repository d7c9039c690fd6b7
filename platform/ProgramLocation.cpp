#include "platform/ProgramLocation.h"

#include "platform/Error.h"

#ifdef _WIN32
#include "platform/win32/WideText.h"
#else
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

#include <utility>

namespace trevnik::platform {
namespace {

#ifdef _WIN32

std::string executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            throw Error(ErrorKind::FileIo, "Cannot find the program's location: error " +
                                               std::to_string(GetLastError()));
        }
        // A full buffer means the name was cut short.
        if (length < buffer.size()) {
            return win32::utf8Text(std::wstring_view(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

constexpr const char* kSeparators = "\\/";

#else

std::string executablePath() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            throw Error(ErrorKind::FileIo, std::string("Cannot find the program's location "
                                                       "'/proc/self/exe': ") +
                                               std::strerror(errno));
        }
        // readlink does not say when it cut the name short; a full buffer may.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

constexpr const char* kSeparators = "/";

#endif

// The folder and the file name of the executable.
std::pair<std::string, std::string> splitExecutablePath() {
    const std::string path = executablePath();
    const auto slash = path.find_last_of(kSeparators);
    if (slash == std::string::npos || slash + 1 == path.size())
        throw Error(ErrorKind::FileIo, "Cannot find the program's location: '" + path + "'");
    // The root keeps its separator: without it "" or "C:" would name the
    // current folder.
#ifdef _WIN32
    const bool root = slash == 0 || (slash == 2 && path[1] == ':');
#else
    const bool root = slash == 0;
#endif
    const std::size_t folderLength = root ? slash + 1 : slash;
    return {path.substr(0, folderLength), path.substr(slash + 1)};
}

}  // namespace

std::string programFolder() { return splitExecutablePath().first; }

std::string programFileName() { return splitExecutablePath().second; }

const char* pathSeparator() noexcept {
#ifdef _WIN32
    return "\\";
#else
    return "/";
#endif
}

}  // namespace trevnik::platform
