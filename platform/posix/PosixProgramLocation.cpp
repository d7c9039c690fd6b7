/*
 * Finds the running executable through /proc/self/exe and answers the path questions for a system
 * whose one separator is the slash.
 */
#include "platform/ProgramLocation.h"

#include "platform/Error.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace trevnik::platform {

std::string programPath() {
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
        // A 300-byte path fills all 256 bytes, so it is read again into 512.
        buffer.resize(buffer.size() * 2);
    }
}

const char* pathSeparator() noexcept { return "/"; }

const char* pathSeparators() noexcept { return "/"; }

// The root "/" stripped of its separator leaves an empty string.
bool isRootWithoutSeparator(std::string_view folder) noexcept { return folder.empty(); }

}  // namespace trevnik::platform
