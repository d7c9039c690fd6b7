#pragma once
// Where the running executable lives.

#include <string>

namespace trevnik::platform {

// The folder that holds the running executable, as a native path without a
// trailing separator.
std::string programFolder();

// The running executable's own file name, as it is called now.
std::string programFileName();

// The separator of native paths: "\" on Windows, "/" elsewhere.
const char* pathSeparator() noexcept;

}  // namespace trevnik::platform
