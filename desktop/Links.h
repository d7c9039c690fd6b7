#pragma once
// The five controls of the main window that open an address outside the
// program: three sponsor pictures and the maker's web and mail labels.

#include "platform/UrlOpener.h"

#include <string_view>

namespace trevnik::desktop {

// The fixed address behind a link control; empty for any other name.
std::string_view linkAddress(std::string_view control) noexcept;

// Click of a link control: its address goes to the opener, and nothing
// else ever does. Whatever goes wrong is dropped: a missing browser must
// not stop the game.
void openLink(platform::UrlOpener& opener, std::string_view control) noexcept;

}  // namespace trevnik::desktop
