// What Trevnik.exe carries for the shell and the toolkit: the icon that
// Explorer shows (group 1: the 200 x 200 picture of assets/icon.ico and the
// sizes a window's icons take), the version information, and the manifest that asks for
// common controls 6 and per-monitor DPI and leaves the ANSI code page alone.

#include "TrevnikProcess.h"

#include "ui/win32/ResourceIds.h"

#include <trevnik/Settings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace trevnik {
namespace {

using testing::builtTrevnik;
using testing::utf8FromWide;
using testing::wideFromUtf8;

// The wide forms of RT_GROUP_ICON, RT_ICON and RT_MANIFEST.
const auto kGroupIconType = MAKEINTRESOURCEW(14);
const auto kIconType = MAKEINTRESOURCEW(3);
const auto kManifestType = MAKEINTRESOURCEW(24);

// Pairs each successful LoadLibraryExW with one FreeLibrary. A unique_ptr skips its deleter when
// it holds null, so a failed load is never handed to FreeLibrary.
struct ModuleDeleter {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

// GoogleTest builds a new fixture for each test, so each one opens the program afresh and closes
// it again when the fixture is destroyed.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both flags map the file for its resources only: no entry point runs and no imports are
        // resolved, while LoadImageW and the resource functions still accept the handle.
        m_module.reset(LoadLibraryExW(wideFromUtf8(builtTrevnik()).c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_module
        // without checking it.
        ASSERT_TRUE(m_module) << "cannot open " << builtTrevnik() << " for its resources";
    }

    // Returns a copy of one resource's bytes, or an empty string when it is absent or cannot be
    // loaded. Callers therefore assert on the size or emptiness before they read at offsets.
    std::string resource(const wchar_t* name, const wchar_t* type) const
    {
        HRSRC found = FindResourceW(m_module.get(), name, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(m_module.get(), found);
        // LockResource gives a pointer into the mapped module, so there is nothing to unlock or
        // free here. The copy takes its length from SizeofResource because icons and fonts contain
        // zero bytes.
        const void* data = loaded ? LockResource(loaded) : nullptr;
        return data ? std::string(static_cast<const char*>(data), SizeofResource(m_module.get(), found))
                    : std::string();
    }

    Module m_module;
};

// Returning FALSE ends the enumeration after one name, which is how only the first group is
// recorded. A name that is a string becomes -1, which no integer resource ID equals.
BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out)
{
    *reinterpret_cast<ULONG_PTR*>(out) = IS_INTRESOURCE(name) ? ULONG_PTR(name) : ULONG_PTR(-1);
    return FALSE;
}

// The 200 x 200 picture of assets/icon.ico, top-down, in blue, green, red
// and straight alpha, as GetDIBits gives an icon's colour bitmap.
std::string iconFilePixels()
{
    const std::string bytes = testing::readFileBytes(testing::windowsPathOf(TREVNIK_ASSETS_DIR "/icon.ico"));
    if (bytes.size() < 22)
        return {};
    std::uint32_t offset = 0;
    std::memcpy(&offset, bytes.data() + 18, 4);
    constexpr std::size_t kRow = 200 * 4;
    if (bytes.size() < offset + 40 + 200 * kRow)
        return {};
    std::string pixels;
    for (std::size_t y = 200; y-- > 0;)
        pixels += bytes.substr(offset + 40 + y * kRow, kRow);
    return pixels;
}

struct LoadedIcon {
    int width = 0;
    int height = 0;
    std::string pixels;  // top-down, 32 bits a pixel
};

LoadedIcon loadIcon(HMODULE module, int size)
{
    LoadedIcon loaded;
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(TREVNIK_ICON_GROUP), IMAGE_ICON, size, size, 0));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return loaded;
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    loaded.width = colour.bmWidth;
    loaded.height = colour.bmHeight;
    BITMAPINFO format = ui::win32::topDownRgb32(colour.bmWidth, colour.bmHeight);
    loaded.pixels.resize(std::size_t(colour.bmWidth) * std::size_t(colour.bmHeight) * 4);
    HDC dc = GetDC(nullptr);
    if (GetDIBits(dc, info.hbmColor, 0, UINT(colour.bmHeight), loaded.pixels.data(), &format, DIB_RGB_COLORS) !=
        colour.bmHeight)
        loaded.pixels.clear();
    ReleaseDC(nullptr, dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    return loaded;
}

TEST_F(ResourcesTest, iconGroupOne_isTheFirst_theProgramsIconAtEverySizeAWindowTakes)
{
    // Explorer shows the first icon group of the file.
    ULONG_PTR first = 0;
    EnumResourceNamesW(m_module.get(), kGroupIconType, firstName, LONG_PTR(&first));
    EXPECT_EQ(first, ULONG_PTR(TREVNIK_ICON_GROUP));

    const std::string group = resource(MAKEINTRESOURCEW(TREVNIK_ICON_GROUP), kGroupIconType);
    ASSERT_GE(group.size(), 6u);
    std::uint16_t count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<int> sides;
    for (std::size_t entry = 0; entry < count; ++entry) {
        const char* at = group.data() + 6 + 14 * entry;
        std::uint16_t bits = 0;
        std::uint16_t id = 0;
        std::memcpy(&bits, at + 6, 2);
        std::memcpy(&id, at + 12, 2);
        EXPECT_EQ(std::uint8_t(at[0]), std::uint8_t(at[1])) << "entry " << entry << " is not square";
        EXPECT_EQ(bits, 32) << "entry " << entry;
        EXPECT_FALSE(resource(MAKEINTRESOURCEW(id), kIconType).empty()) << "icon " << id << " is missing";
        sides.push_back(std::uint8_t(at[0]));
    }
    EXPECT_EQ(sides, (std::vector<int>{200, 16, 20, 24, 32, 40, 48, 64}));
    EXPECT_EQ(resource(MAKEINTRESOURCEW(TREVNIK_ICON_IMAGE), kIconType).substr(0, 8), "\x89PNG\r\n\x1A\n");

    // The big one is the asset's picture, pixel for pixel.
    const LoadedIcon big = loadIcon(m_module.get(), 200);
    ASSERT_EQ(big.width, 200) << "the system cannot load the icon group at 200 pixels";
    ASSERT_EQ(big.height, 200);
    const std::string expected = iconFilePixels();
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(big.pixels == expected) << "the 200 x 200 icon is not the picture of assets/icon.ico";

    // Every size a window asks for is there as it is, not scaled from
    // another, and still shows the picture: mostly opaque in the middle,
    // transparent in the corners, as the big one is.
    for (const int side : {16, 20, 24, 32, 40, 48, 64}) {
        const LoadedIcon icon = loadIcon(m_module.get(), side);
        ASSERT_EQ(icon.width, side);
        ASSERT_EQ(icon.height, side);
        ASSERT_EQ(icon.pixels.size(), std::size_t(side * side * 4));
        auto alphaAt = [&](int x, int y) { return std::uint8_t(icon.pixels[std::size_t(y * side + x) * 4 + 3]); };
        EXPECT_LT(alphaAt(0, 0), 16) << side;
        EXPECT_EQ(alphaAt(side / 2, side / 2), 255) << side;
    }
}

TEST_F(ResourcesTest, versionInformation_namesTheProductItsVersionAndTheCopyrightHolder)
{
    const std::wstring path = wideFromUtf8(builtTrevnik());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    // Looks up one string in the version block, and gives an empty string when the key is missing.
    // `text` points into `block`, so it is copied out; wcsnlen leaves off the terminator that the
    // reported length may include.
    auto value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
        if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
            return std::string();
        return utf8FromWide(std::wstring(text, wcsnlen(text, length)));
    };
    EXPECT_EQ(value(L"ProductName"), "Trevnik");
    EXPECT_EQ(value(L"ProductVersion"), TREVNIK_VERSION);
    EXPECT_EQ(value(L"OriginalFilename"), "Trevnik.exe");
    EXPECT_EQ(value(L"LegalCopyright"), std::string("\xC2\xA9 ") + settings::kCopyrightHolder);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root key yields the fixed part of the version data, again as a pointer into `block`.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
}

TEST_F(ResourcesTest, manifest_asksForCommonControlsSixAndPerMonitorDpiButNoCodePage)
{
    // ID 1 is where Windows looks for the manifest of a program it starts.
    const std::string manifest = resource(MAKEINTRESOURCEW(1), kManifestType);
    ASSERT_FALSE(manifest.empty());
    // A plain text search, so the order of the attributes and the space between them must match as
    // well.
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm<"), std::string::npos);
    // The score file is written in the ANSI code page, which a UTF-8
    // activeCodePage would replace.
    EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos);
}

// The program's own faces, which it registers wherever the named face is
// missing: fonts that GDI takes, each a face of the family the layouts' fonts
// are mapped to.
TEST_F(ResourcesTest, ownFaces_areFontsThatGdiRegistersForTheProcessUnderTheirOwnNames)
{
    const struct {
        const wchar_t* resource;
        const wchar_t* family;
    } faces[] = {{L"TREVNIK_ROUNDED_BOLD", L"Trevnik Rounded"},
                 {L"TREVNIK_NARROW", L"Trevnik Narrow"},
                 {L"TREVNIK_NARROW_BOLD", L"Trevnik Narrow"},
                 {L"TREVNIK_SANS", L"Trevnik Sans"}};
    for (const auto& face : faces) {
        SCOPED_TRACE(utf8FromWide(face.resource));
        std::string font = resource(face.resource, MAKEINTRESOURCEW(TREVNIK_FONT_TYPE));
        ASSERT_GT(font.size(), 1000u);
        EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4));
        DWORD installed = 0;
        HANDLE registered = AddFontMemResourceEx(font.data(), DWORD(font.size()), nullptr, &installed);
        ASSERT_TRUE(registered);
        EXPECT_EQ(installed, 1u);
        LOGFONTW asked{};
        asked.lfHeight = -16;
        asked.lfCharSet = ANSI_CHARSET;
        std::wcsncpy(asked.lfFaceName, face.family, LF_FACESIZE - 1);
        const HFONT made = CreateFontIndirectW(&asked);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, made);
        wchar_t drawn[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, drawn);
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(made);
        EXPECT_EQ(utf8FromWide(drawn), utf8FromWide(face.family));
        RemoveFontMemResourceEx(registered);
    }
}

}  // namespace
}  // namespace trevnik
