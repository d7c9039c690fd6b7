#pragma once
// Reads back the fields of a shell link (.lnk) file that the desktop shortcut
// sets. Wine's shell cannot read a saved shortcut's properties back, so the
// tests read the file itself, as the shell of a real Windows would.

#include <cstdint>
#include <string>

namespace trevnik::testing {

struct ShellLink {
    std::uint32_t headerSize = 0;
    std::string linkClsid;  // "00021401-0000-0000-C000-000000000046" for a shell link
    std::uint32_t flags = 0;
    std::uint32_t showCommand = 0;
    // UTF-8. The target comes from the link info: its Unicode path when the
    // file has one, else the ANSI one decoded with the ANSI code page.
    std::string targetPath;
    std::string description;
    std::string relativePath;
    std::string workingDirectory;
    std::string arguments;
    std::string iconLocation;
};

// Throws std::runtime_error naming the offset when the bytes are not a shell
// link or end too soon.
ShellLink parseShellLink(const std::string& bytes);

}  // namespace trevnik::testing
