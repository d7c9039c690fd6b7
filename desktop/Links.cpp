/*
 * Looks a clicked control's name up in one fixed table and hands the address to the opener unless
 * it is empty.
 */
#include "desktop/Links.h"

#include <trevnik/Settings.h>

#include <string>

namespace trevnik::desktop {

std::string_view linkAddress(std::string_view control) noexcept
{
    struct Link {
        std::string_view control;
        std::string_view address;
    };
    static constexpr Link kLinks[] = {
        {"AmazonPic", settings::kLinkRetailer}, {"MobPic", settings::kLinkMob},
        {"WorksPic", settings::kLinkWorks},     {"LblMailLink", settings::kLinkMail},
        {"LblWebLink", settings::kLinkWeb},
    };
    // Names must match exactly, case included: "mobpic" finds nothing.
    for (const Link& link : kLinks) {
        if (link.control == control)
            return link.address;
    }
    return {};
}

void openLink(platform::UrlOpener& opener, std::string_view control) noexcept
{
    const std::string_view address = linkAddress(control);
    if (address.empty())
        return;
    // An exception leaving this noexcept function, even one from building the string, would end
    // the program.
    try {
        // What the desktop says back is of no use to the game.
        static_cast<void>(opener.open(std::string(address)));
    } catch (...) {
    }
}

}  // namespace trevnik::desktop
