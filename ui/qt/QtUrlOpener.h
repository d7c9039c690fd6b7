#pragma once
// Addresses go to Qt's desktop services, which on X11 and Wayland desktops
// run xdg-open with the address as its one argument, without a shell.

#include "platform/UrlOpener.h"

namespace trevnik::ui::qt {

class QtUrlOpener final : public platform::UrlOpener {
public:
    bool open(const std::string& address) override;
};

}  // namespace trevnik::ui::qt
