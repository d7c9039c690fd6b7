/*
 * Finds the running program's full path and supplies the Windows rules for splitting and joining
 * paths.
 */
#include "platform/ProgramLocation.h"

#include "platform/Error.h"
#include "platform/win32/WideText.h"

namespace trevnik::platform {

std::string programPath() {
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
        // The size doubles from 260 to 520, 1040 and so on until the name fits with room to spare.
        buffer.resize(buffer.size() * 2);
    }
}

const char* pathSeparator() noexcept { return "\\"; }

const char* pathSeparators() noexcept { return "\\/"; }

// True for "C:" and the empty string. "C:" alone means that drive's current folder, not its root.
bool isRootWithoutSeparator(std::string_view folder) noexcept {
    return folder.empty() || (folder.size() == 2 && folder[1] == ':');
}

}  // namespace trevnik::platform
