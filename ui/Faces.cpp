#include "ui/Faces.h"

namespace trevnik::ui {

namespace {

constexpr FontStandIn kStandIns[] = {
    {"Arial Rounded MT Bold", "Quicksand", true},
    {"Arial Narrow", "Liberation Sans Narrow", false},
    {"Arial", "Liberation Sans", false},
};

}  // namespace

const FontStandIn* fontStandIn(std::string_view family) noexcept
{
    for (const FontStandIn& s : kStandIns) {
        if (s.family == family)
            return &s;
    }
    return nullptr;
}

}  // namespace trevnik::ui
