// What Trevnik.exe carries for the shell and the toolkit: the icon that
// Explorer shows (group 1, image 30001, the 200 x 200 picture of
// assets/icon.ico), the version information, and the manifest that asks for
// common controls 6 and per-monitor DPI and leaves the ANSI code page alone.

#include "TrevnikProcess.h"

#include "ui/win32/ResourceIds.h"

#include <trevnik/Settings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

struct ModuleDeleter {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module.reset(LoadLibraryExW(wideFromUtf8(builtTrevnik()).c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(m_module) << "cannot open " << builtTrevnik() << " for its resources";
    }

    std::string resource(const wchar_t* name, const wchar_t* type) const
    {
        HRSRC found = FindResourceW(m_module.get(), name, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(m_module.get(), found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        return data ? std::string(static_cast<const char*>(data), SizeofResource(m_module.get(), found))
                    : std::string();
    }

    Module m_module;
};

BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out)
{
    *reinterpret_cast<ULONG_PTR*>(out) = IS_INTRESOURCE(name) ? ULONG_PTR(name) : ULONG_PTR(-1);
    return FALSE;
}

std::string iconFileImage()
{
    const std::string bytes = testing::readFileBytes(testing::windowsPathOf(TREVNIK_ASSETS_DIR "/icon.ico"));
    if (bytes.size() < 22)
        return {};
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    std::memcpy(&size, bytes.data() + 14, 4);
    std::memcpy(&offset, bytes.data() + 18, 4);
    return bytes.substr(offset, size);
}

TEST_F(ResourcesTest, iconGroupOne_isTheFirstAndHoldsImage30001_theProgramsIcon)
{
    // Explorer shows the first icon group of the file.
    ULONG_PTR first = 0;
    EnumResourceNamesW(m_module.get(), kGroupIconType, firstName, LONG_PTR(&first));
    EXPECT_EQ(first, ULONG_PTR(TREVNIK_ICON_GROUP));

    const std::string group = resource(MAKEINTRESOURCEW(TREVNIK_ICON_GROUP), kGroupIconType);
    ASSERT_EQ(group.size(), 6u + 14u) << "one directory entry";
    std::uint16_t count = 0;
    std::uint16_t bits = 0;
    std::uint16_t id = 0;
    std::memcpy(&count, group.data() + 4, 2);
    std::memcpy(&bits, group.data() + 6 + 6, 2);
    std::memcpy(&id, group.data() + 6 + 12, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::uint8_t(group[6]), 200) << "width";
    EXPECT_EQ(std::uint8_t(group[7]), 200) << "height";
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(id, TREVNIK_ICON_IMAGE);

    const std::string image = resource(MAKEINTRESOURCEW(TREVNIK_ICON_IMAGE), kIconType);
    ASSERT_FALSE(image.empty());
    EXPECT_TRUE(image == iconFileImage()) << "icon 30001 is not the image of assets/icon.ico";

    HICON icon = static_cast<HICON>(
        LoadImageW(m_module.get(), MAKEINTRESOURCEW(TREVNIK_ICON_GROUP), IMAGE_ICON, 200, 200, 0));
    ASSERT_TRUE(icon) << "the system cannot load the icon group";
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 200);
    EXPECT_EQ(colour.bmHeight, 200);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

TEST_F(ResourcesTest, versionInformation_namesTheProductItsVersionAndTheCopyrightHolder)
{
    const std::wstring path = wideFromUtf8(builtTrevnik());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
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
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
}

TEST_F(ResourcesTest, manifest_asksForCommonControlsSixAndPerMonitorDpiButNoCodePage)
{
    const std::string manifest = resource(MAKEINTRESOURCEW(1), kManifestType);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm<"), std::string::npos);
    // The score file is written in the ANSI code page, which a UTF-8
    // activeCodePage would replace.
    EXPECT_EQ(manifest.find("<activeCodePage"), std::string::npos);
}

// Under Wine the host's own copies of these faces are installed, so the
// toolkit never needs to register them there; what it would register on
// Windows must still be fonts that GDI takes.
TEST_F(ResourcesTest, standInFonts_areFontsThatGdiRegistersForTheProcess)
{
    for (const wchar_t* name :
         {L"QUICKSAND_BOLD", L"LIBERATION_SANS_NARROW", L"LIBERATION_SANS_NARROW_BOLD", L"LIBERATION_SANS"}) {
        std::string font = resource(name, MAKEINTRESOURCEW(TREVNIK_FONT_TYPE));
        ASSERT_GT(font.size(), 10000u) << utf8FromWide(name);
        EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4)) << utf8FromWide(name);
        DWORD installed = 0;
        HANDLE registered = AddFontMemResourceEx(font.data(), DWORD(font.size()), nullptr, &installed);
        EXPECT_TRUE(registered) << utf8FromWide(name);
        EXPECT_EQ(installed, 1u) << utf8FromWide(name);
        if (registered)
            RemoveFontMemResourceEx(registered);
    }
}

}  // namespace
}  // namespace trevnik
