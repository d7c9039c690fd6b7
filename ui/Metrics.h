#pragma once
// Layout units: the layouts measure in twips, 1440 to the inch; a screen of
// 96 dots per inch has 15 twips to the pixel.

namespace trevnik::ui {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kDefaultDpi = 96;

// Rounded to the nearest pixel, halves away from zero.
constexpr int pixelsFromTwips(int twips, int dpi = kDefaultDpi) noexcept
{
    const long long scaled = static_cast<long long>(twips) * dpi;
    const long long half = kTwipsPerInch / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / kTwipsPerInch : -((-scaled + half) / kTwipsPerInch));
}

}  // namespace trevnik::ui
