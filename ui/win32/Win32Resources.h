#pragma once
// What the Win32 toolkit makes once and shares between its windows: fonts
// (with the stand-in faces registered for this process where the named face
// is missing), brushes, the decoded pictures, the program icon and the
// custom pointer; and a layout's colour and font as GDI takes them.

#include "ui/Toolkit.h"
#include "ui/win32/Handles.h"
#include "platform/win32/WideText.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace trevnik::ui::win32 {

COLORREF nativeColour(ui::Colour colour);

// The face a layout's font is drawn in: the one it names, or its stand-in
// where that is missing.
struct Face {
    std::wstring name;
    bool bold = false;  // the face stands in for one that is itself bold
};

// The layout's font in that face at the DPI.
LOGFONTW nativeFont(const ui::Font& font, const Face& face, UINT dpi);

// A picture of the resources with its straight alpha blended onto a back
// colour, ready for StretchDIBits.
struct Picture {
    // Header, colour table and top-down rows: the resource's own where the
    // picture is opaque, so that its pixels are not held twice, else
    // `ownInfo` and `blended`.
    const BITMAPINFO* info = nullptr;
    const void* pixels = nullptr;
    BITMAPINFO ownInfo{};
    std::vector<std::uint32_t> blended;
    int width() const { return info ? int(info->bmiHeader.biWidth) : 0; }
    int height() const { return info ? -int(info->bmiHeader.biHeight) : 0; }
};

class ToolkitResources {
public:
    explicit ToolkitResources(HINSTANCE instance);
    ToolkitResources(const ToolkitResources&) = delete;
    ToolkitResources& operator=(const ToolkitResources&) = delete;

    HFONT font(const ui::Font& font, UINT dpi);
    // For what the layouts leave to the toolkit.
    HFONT defaultFont(UINT dpi);
    HBRUSH brush(COLORREF colour);
    // Empty when the executable has no such picture.
    const Picture& picture(const std::string& name, COLORREF back);
    // The program icon at size x size pixels.
    HICON icon(int size);
    // Null when the executable has no such picture.
    HCURSOR pointer(const std::string& name, int hotX, int hotY);

private:
    const Face& face(const std::string& family);
    void registerFont(const wchar_t* resource);

    HINSTANCE m_instance;
    std::map<std::string, Face, std::less<>> m_faces;
    std::vector<UniqueFontResource> m_fontResources;
    std::map<std::tuple<std::wstring, int, int, bool>, UniqueFont> m_fonts;
    std::map<COLORREF, UniqueBrush> m_brushes;
    std::map<std::pair<std::string, COLORREF>, Picture> m_pictures;
    std::map<int, UniqueIcon> m_icons;
    std::map<std::string, UniqueCursor, std::less<>> m_pointers;
};

}  // namespace trevnik::ui::win32
