#pragma once
// What a window shows on the screen, read back from outside the program that
// draws it, and written as a PNG file for a person to look at.

#include "ui/win32/Handles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trevnik::testing {

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows from the top

    std::uint32_t at(int x, int y) const { return pixels.at(std::size_t(y) * std::size_t(width) + std::size_t(x)); }
    // The colour that most pixels of the rectangle have.
    std::uint32_t commonest(const RECT& area) const;
    // How many pixels of the rectangle have the colour.
    int count(const RECT& area, std::uint32_t colour) const;
};

// The window's client area as the screen shows it. Copies from the screen,
// which works for any process's window, so the window must be in front and
// not covered. Throws when the area is empty or off the screen.
Capture captureClientArea(HWND window);

// What DrawTextW draws of `text` in `font` and the colours, in a box of
// `size` filled with the back colour first: the reference a control's
// pixels are compared with.
Capture drawnText(const std::wstring& text, HFONT font, COLORREF fore, COLORREF back, SIZE size, UINT format);

// An RGB PNG of the capture, its image data in stored (uncompressed) deflate
// blocks. Throws when the file cannot be written.
void writePng(const Capture& capture, const std::string& path);

}  // namespace trevnik::testing
