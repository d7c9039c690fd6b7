#pragma once
// What the Win32 toolkit draws by hand: each control the form draws before
// the control's window is made, exactly as that window will draw itself, and
// the owner-drawn kinds: the flat button, the picture and the label whose
// window text is what a screen reader says in place of its caption
// (Win32Control::drawOnForm and Win32Control::draw, defined in
// Win32Painting.cpp).

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace trevnik::ui::win32 {

struct CaptionLine {
    std::wstring text;
    int width = 0;  // pixels
};

// How a flat button draws its caption in the font selected into the DC:
// broken at blanks into lines no wider than `width`, `lineHeight` apart,
// the first baseline `ascent` below the top.
struct CaptionLayout {
    std::vector<CaptionLine> lines;
    int lineHeight = 0;
    int ascent = 0;
};
CaptionLayout layOutCaption(HDC dc, std::wstring_view text, int width);

// The theme of the system's edit boxes, from the DLL that the common
// controls load where they are themed; opened for the first box drawn.
class EditTheme {
public:
    EditTheme() = default;
    ~EditTheme();
    EditTheme(const EditTheme&) = delete;
    EditTheme& operator=(const EditTheme&) = delete;

    // Draws what a themed EDIT with a client edge draws over its whole
    // window, in the state it has without the focus; false where edit boxes
    // have no theme.
    bool drawFrame(HWND window, HDC dc, const RECT& frame);

private:
    using Theme = HANDLE;
    void open(HWND window);

    bool m_opened = false;
    HMODULE m_library = nullptr;
    HRESULT(WINAPI* m_close)(Theme) = nullptr;
    HRESULT(WINAPI* m_drawBackground)(Theme, HDC, int, int, const RECT*, const RECT*) = nullptr;
    Theme m_theme = nullptr;
};

}  // namespace trevnik::ui::win32
