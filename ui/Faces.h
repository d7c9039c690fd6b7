#pragma once
// What the backends draw alike: the faces that stand in for the Windows fonts
// the layouts name, and the shade of a pressed button.

#include "ui/Toolkit.h"

#include <string_view>

namespace trevnik::ui {

// A face the layouts name and the program's own face drawn in its place, made
// from a freely licensed one, metric-compatible where one exists
// (cmake/TrevnikFaces.cmake). Both programs carry it: the Linux one always
// draws it, the Windows one where the named face is not installed.
struct FontStandIn {
    std::string_view family;
    std::string_view standIn;
    bool bold;  // the named face is itself a bold one
};

// Null for a face that has no stand-in.
const FontStandIn* fontStandIn(std::string_view family) noexcept;

// The last resort of the Linux build for a face it does not have.
inline constexpr std::string_view kFallbackFace = "DejaVu Sans";

// The toolkit's own font, for what the layouts leave to it (message boxes,
// the instructions' Close button): the main window's "Sponsored by" caption
// is in it anyway, so it costs no font more.
inline const Font kToolkitFont{"Arial", 12};

// A pressed flat button's face is its face with the brightness divided by
// this, in hundredths.
inline constexpr int kPressedFaceDarkness = 112;

}  // namespace trevnik::ui
