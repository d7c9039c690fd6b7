/*
 * Looks a family up in a fixed table by its whole, case-sensitive name, so "Arial Narrow" never
 * matches "Arial".
 */
#include "ui/Faces.h"

namespace trevnik::ui {

namespace {

constexpr FontStandIn kStandIns[] = {
    {"Arial Rounded MT Bold", "Trevnik Rounded", true},
    {"Arial Narrow", "Trevnik Narrow", false},
    {"Arial", "Trevnik Sans", false},
};

}  // namespace

const FontStandIn* fontStandIn(std::string_view family) noexcept
{
    for (const FontStandIn& s : kStandIns) {
        if (s.family == family)
            return &s;
    }
    // Null means the family has no entry.
    return nullptr;
}

}  // namespace trevnik::ui
