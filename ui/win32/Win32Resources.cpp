#include "ui/win32/Win32Resources.h"

#include "ui/Faces.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace trevnik::ui::win32 {

namespace {

// Two of the faces the layouts name ship with other products, not with
// Windows, and a bare Wine has none of them: the executable carries the
// program's own faces in their place, each in the font files named here.
struct StandInFiles {
    std::string_view standIn;
    const wchar_t* resources[2];
};
constexpr StandInFiles kStandInFiles[] = {
    {"Trevnik Rounded", {L"TREVNIK_ROUNDED_BOLD", nullptr}},
    {"Trevnik Narrow", {L"TREVNIK_NARROW", L"TREVNIK_NARROW_BOLD"}},
    {"Trevnik Sans", {L"TREVNIK_SANS", nullptr}},
};

int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool isInstalled(const std::wstring& face)
{
    LOGFONTW query{};
    query.lfCharSet = ANSI_CHARSET;
    face.copy(query.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const WindowDc screen(nullptr);
    EnumFontFamiliesExW(screen.get(), &query, noteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

struct ResourceBytes {
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

ResourceBytes findResource(HINSTANCE instance, const wchar_t* name, const wchar_t* type)
{
    const HRSRC found = FindResourceW(instance, name, type);
    if (!found)
        return {};
    const HGLOBAL loaded = LoadResource(instance, found);
    if (!loaded)
        return {};
    return {static_cast<const unsigned char*>(LockResource(loaded)), SizeofResource(instance, found)};
}

// The decoded pictures: a BITMAPINFOHEADER of a top-down bitmap, then its
// rows: of 8-bit indices into the colour table that follows the header
// (opaque pictures of few colours), of blue, green and red (other opaque
// ones), or of blue, green, red and straight alpha.
struct PackedPicture {
    BITMAPINFOHEADER header{};
    const BITMAPINFO* info = nullptr;
    const unsigned char* rows = nullptr;
    int width() const { return int(header.biWidth); }
    int height() const { return int(-header.biHeight); }
};

bool readPicture(HINSTANCE instance, const std::string& name, PackedPicture& picture)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const ResourceBytes bytes = findResource(instance, platform::win32::wideText(upper).c_str(), RT_RCDATA);
    BITMAPINFOHEADER& header = picture.header;
    if (bytes.size < sizeof header)
        return false;
    std::memcpy(&header, bytes.data, sizeof header);
    if (header.biSize != sizeof header || header.biCompression != BI_RGB || header.biWidth <= 0 ||
        header.biHeight >= 0)
        return false;
    std::uint64_t colours = 0;
    if (header.biBitCount == 8)
        colours = header.biClrUsed == 0 ? 256 : header.biClrUsed;
    else if ((header.biBitCount != 24 && header.biBitCount != 32) || header.biClrUsed != 0)
        return false;
    if (colours > 256)
        return false;
    const std::uint64_t stride = (std::uint64_t(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    const std::uint64_t table = colours * sizeof(RGBQUAD);
    const std::uint64_t after = bytes.size - sizeof header;
    if (after < table || after - table < stride * std::uint64_t(-header.biHeight))
        return false;
    picture.info = reinterpret_cast<const BITMAPINFO*>(bytes.data);
    picture.rows = bytes.data + sizeof header + table;
    return true;
}

std::uint32_t blend(const unsigned char* bgra, COLORREF back)
{
    const unsigned alpha = bgra[3];
    const auto mix = [alpha](unsigned front, unsigned behind) {
        return (front * alpha + behind * (255 - alpha) + 127) / 255;
    };
    const unsigned blue = mix(bgra[0], GetBValue(back));
    const unsigned green = mix(bgra[1], GetGValue(back));
    const unsigned red = mix(bgra[2], GetRValue(back));
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// The mask is for systems that ignore the alpha: set where the pointer is
// see-through. Its rows are whole 16-bit words.
std::vector<unsigned char> seeThroughMask(int width, int height, const unsigned char* rows)
{
    const int stride = (width + 15) / 16 * 2;
    std::vector<unsigned char> maskBits(std::size_t(stride) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rows[4 * (std::size_t(y) * std::size_t(width) + std::size_t(x)) + 3] == 0)
                maskBits[std::size_t(y * stride + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    return maskBits;
}

UniqueCursor makePointer(int width, int height, const unsigned char* rows, int hotX, int hotY)
{
    const BITMAPINFO info = topDownRgb32(width, height);
    void* bits = nullptr;
    UniqueBitmap colour(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    UniqueBitmap mask(CreateBitmap(width, height, 1, 1, seeThroughMask(width, height, rows).data()));
    if (!colour || !mask || !bits)
        return {};
    // Icons and pointers take straight alpha, as the resource holds it.
    std::memcpy(bits, rows, std::size_t(width) * std::size_t(height) * 4);
    ICONINFO made{};
    made.fIcon = FALSE;
    made.xHotspot = DWORD(hotX);
    made.yHotspot = DWORD(hotY);
    made.hbmMask = mask.get();
    made.hbmColor = colour.get();
    return UniqueCursor(CreateIconIndirect(&made));
}

}  // namespace

COLORREF nativeColour(ui::Colour colour)
{
    if (colour.isSystem())
        return GetSysColor(int(colour.value & 0xFF));
    return RGB(colour.red(), colour.green(), colour.blue());
}

LOGFONTW nativeFont(const ui::Font& spec, const Face& face, UINT dpi)
{
    LOGFONTW font{};
    font.lfHeight = -MulDiv(int(std::lround(spec.points * 100)), int(dpi), 7200);
    font.lfWeight = spec.bold || face.bold ? FW_BOLD : FW_NORMAL;
    font.lfUnderline = spec.underline ? TRUE : FALSE;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    face.name.copy(font.lfFaceName, LF_FACESIZE - 1);
    return font;
}

const Face& ToolkitResources::face(const std::string& family)
{
    if (auto known = m_faces.find(family); known != m_faces.end())
        return known->second;
    Face chosen{platform::win32::wideText(family), false};
    if (!isInstalled(chosen.name)) {
        if (const ui::FontStandIn* standIn = ui::fontStandIn(family)) {
            for (const StandInFiles& files : kStandInFiles) {
                if (files.standIn != standIn->standIn)
                    continue;
                for (const wchar_t* resource : files.resources) {
                    if (resource)
                        registerFont(resource);
                }
            }
            chosen = {platform::win32::wideText(standIn->standIn), standIn->bold};
        }
    }
    return m_faces.emplace(family, std::move(chosen)).first->second;
}

void ToolkitResources::registerFont(const wchar_t* resource)
{
    const ResourceBytes bytes = findResource(m_instance, resource, MAKEINTRESOURCEW(TREVNIK_FONT_TYPE));
    if (!bytes.data)
        return;
    // The system keeps a copy of the face: read from the file, the face is
    // held once, and the copy read is freed once registered.
    const UniquePages read = readFromImageFile(m_instance, bytes.data, bytes.size);
    void* const face = read ? read.get() : const_cast<unsigned char*>(bytes.data);
    DWORD installed = 0;
    // Private to this process: the fonts never show in the user's font list.
    if (HANDLE font = AddFontMemResourceEx(face, bytes.size, nullptr, &installed))
        m_fontResources.emplace_back(font);
}

HFONT ToolkitResources::font(const ui::Font& spec, UINT dpi)
{
    const Face& chosen = face(spec.family);
    const LOGFONTW font = nativeFont(spec, chosen, dpi);
    auto key = std::make_tuple(chosen.name, int(font.lfHeight), int(font.lfWeight), spec.underline);
    if (auto known = m_fonts.find(key); known != m_fonts.end())
        return known->second.get();
    return m_fonts.emplace(std::move(key), UniqueFont(CreateFontIndirectW(&font))).first->second.get();
}

HFONT ToolkitResources::defaultFont(UINT dpi)
{
    return font(ui::kToolkitFont, dpi);
}

HBRUSH ToolkitResources::brush(COLORREF colour)
{
    auto& brush = m_brushes[colour];
    if (!brush)
        brush.reset(CreateSolidBrush(colour));
    return brush.get();
}

const Picture& ToolkitResources::picture(const std::string& name, COLORREF back)
{
    auto key = std::make_pair(name, back);
    if (auto known = m_pictures.find(key); known != m_pictures.end())
        return known->second;
    Picture picture;
    PackedPicture packed;
    if (readPicture(m_instance, name, packed)) {
        const std::size_t count = std::size_t(packed.width()) * std::size_t(packed.height());
        // The build makes 8-bit and 24-bit pictures only of opaque ones.
        bool opaque = true;
        if (packed.header.biBitCount == 32) {
            for (std::size_t i = 0; i < count && opaque; ++i)
                opaque = packed.rows[4 * i + 3] == 0xFF;
        }
        if (opaque) {
            picture.info = packed.info;
            picture.pixels = packed.rows;
        } else {
            picture.ownInfo = topDownRgb32(packed.width(), packed.height());
            picture.blended.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                picture.blended[i] = blend(packed.rows + 4 * i, back);
        }
    }
    auto& stored = m_pictures.emplace(std::move(key), std::move(picture)).first->second;
    if (!stored.blended.empty()) {
        stored.info = &stored.ownInfo;
        stored.pixels = stored.blended.data();
    }
    return stored;
}

HICON ToolkitResources::icon(int size)
{
    auto& icon = m_icons[size];
    if (!icon) {
        icon.reset(static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(TREVNIK_ICON_GROUP), IMAGE_ICON,
                                                 size, size, LR_DEFAULTCOLOR)));
    }
    return icon.get();
}

HCURSOR ToolkitResources::pointer(const std::string& name, int hotX, int hotY)
{
    const std::string key = name + '@' + std::to_string(hotX) + ',' + std::to_string(hotY);
    if (auto known = m_pointers.find(key); known != m_pointers.end())
        return known->second.get();
    UniqueCursor cursor;
    PackedPicture packed;
    if (readPicture(m_instance, name, packed) && packed.header.biBitCount == 32)
        cursor = makePointer(packed.width(), packed.height(), packed.rows, hotX, hotY);
    return m_pointers.emplace(key, std::move(cursor)).first->second.get();
}

ToolkitResources::ToolkitResources(HINSTANCE instance) : m_instance(instance) {}

}  // namespace trevnik::ui::win32
