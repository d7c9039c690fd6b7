// Bytes of a module's image read from its file: the same bytes as the image
// holds, and none where they are not in a section, the module is a data
// file, or the file on disk is no longer the one the module was loaded from.

#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32ImageFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace trevnik::ui::win32 {
namespace {

struct Bytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

Bytes resourceOf(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    const HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    return {static_cast<const unsigned char*>(LockResource(LoadResource(module, found))),
            std::size_t(SizeofResource(module, found))};
}

std::wstring ownFile()
{
    wchar_t path[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    return std::wstring(path, length);
}

bool sameAsImage(const UniquePages& read, const Bytes& bytes)
{
    return read && std::memcmp(read.get(), bytes.data, bytes.size) == 0;
}

TEST(ImageFile, readsTheImagesOwnBytesOfEachFaceAndPicture)
{
    const HMODULE self = GetModuleHandleW(nullptr);
    const struct {
        const wchar_t* name;
        const wchar_t* type;
    } resources[] = {
        {L"TREVNIK_ROUNDED_BOLD", MAKEINTRESOURCEW(TREVNIK_FONT_TYPE)},
        {L"TREVNIK_NARROW", MAKEINTRESOURCEW(TREVNIK_FONT_TYPE)},
        {L"TREVNIK_NARROW_BOLD", MAKEINTRESOURCEW(TREVNIK_FONT_TYPE)},
        {L"TREVNIK_SANS", MAKEINTRESOURCEW(TREVNIK_FONT_TYPE)},
        {L"BANNER.GIF", RT_RCDATA},
    };
    for (const auto& resource : resources) {
        SCOPED_TRACE(std::string(resource.name, resource.name + std::wcslen(resource.name)));
        const Bytes bytes = resourceOf(self, resource.name, resource.type);
        ASSERT_NE(bytes.data, nullptr);
        ASSERT_GT(bytes.size, 1000u);
        EXPECT_TRUE(sameAsImage(readFromImageFile(self, bytes.data, bytes.size), bytes));
        // A piece of it, from a place that is not the start of a page.
        const Bytes middle{bytes.data + 777, bytes.size / 3};
        EXPECT_TRUE(sameAsImage(readFromImageFile(self, middle.data, middle.size), middle));
    }
}

TEST(ImageFile, readsNothingOutsideTheSections)
{
    const HMODULE self = GetModuleHandleW(nullptr);
    const Bytes face = resourceOf(self, L"TREVNIK_SANS", MAKEINTRESOURCEW(TREVNIK_FONT_TYPE));
    ASSERT_NE(face.data, nullptr);
    const unsigned char onTheStack[64] = {};
    EXPECT_FALSE(readFromImageFile(self, onTheStack, sizeof onTheStack));
    EXPECT_FALSE(readFromImageFile(self, face.data, 0));
    // Longer than what is left of the section.
    EXPECT_FALSE(readFromImageFile(self, face.data, std::size_t(64) << 20));
    EXPECT_FALSE(readFromImageFile(nullptr, face.data, face.size));
}

// A copy of the tests' executable loaded as a module: read from its file
// while it is the module's; not when loaded as data, nor once the file was
// renamed and another build put in its place, so that the path the module
// was loaded from names a file whose headers differ from the image's.
TEST(ImageFile, readsAModulesOwnFile_notOneLoadedAsData_norAnotherBuildInItsPlace)
{
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(DWORD(std::size(folder)), folder), 0u);
    const std::wstring loaded = std::wstring(folder) + L"trevnik-image-file-" +
                                std::to_wstring(GetCurrentProcessId()) + L".exe";
    const std::wstring moved = loaded + L".old";
    ASSERT_TRUE(CopyFileW(ownFile().c_str(), loaded.c_str(), FALSE));
    {
        // Loaded as data, the file is laid out as on disk, not in sections.
        const HMODULE asData = LoadLibraryExW(loaded.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(asData, nullptr);
        const Bytes inData = resourceOf(asData, L"TREVNIK_SANS", MAKEINTRESOURCEW(TREVNIK_FONT_TYPE));
        ASSERT_NE(inData.data, nullptr);
        EXPECT_FALSE(readFromImageFile(asData, inData.data, inData.size));
        FreeLibrary(asData);
    }
    const HMODULE module = LoadLibraryExW(loaded.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr);
    const Bytes face = resourceOf(module, L"TREVNIK_SANS", MAKEINTRESOURCEW(TREVNIK_FONT_TYPE));
    ASSERT_NE(face.data, nullptr);
    EXPECT_TRUE(sameAsImage(readFromImageFile(module, face.data, face.size), face));

    ASSERT_TRUE(MoveFileW(loaded.c_str(), moved.c_str()));
    std::vector<char> build;
    {
        std::ifstream in(moved.c_str(), std::ios::binary);
        build.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(build.size(), 0x200u);
    // Another link of the same program: only its time stamp differs.
    LONG header = 0;
    std::memcpy(&header, build.data() + offsetof(IMAGE_DOS_HEADER, e_lfanew), sizeof header);
    const std::size_t stamp = std::size_t(header) + offsetof(IMAGE_NT_HEADERS, FileHeader) +
                              offsetof(IMAGE_FILE_HEADER, TimeDateStamp);
    build[stamp] = char(build[stamp] ^ 0x5A);
    {
        std::ofstream out(loaded.c_str(), std::ios::binary);
        out.write(build.data(), std::streamsize(build.size()));
    }
    EXPECT_FALSE(readFromImageFile(module, face.data, face.size));

    FreeLibrary(module);
    DeleteFileW(loaded.c_str());
    DeleteFileW(moved.c_str());
}

}  // namespace
}  // namespace trevnik::ui::win32
