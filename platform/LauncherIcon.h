#pragma once
// The program's icon as a PNG file, compiled into the program so that the
// launcher writer can install it wherever the executable was copied to.

#include <string_view>

namespace trevnik::platform {

std::string_view launcherIconPng() noexcept;

}  // namespace trevnik::platform
