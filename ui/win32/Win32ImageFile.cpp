#include "ui/win32/Win32ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace trevnik::ui::win32 {

namespace {

struct FileCloser {
    void operator()(HANDLE file) const noexcept { CloseHandle(file); }
};
using UniqueFile = std::unique_ptr<std::remove_pointer_t<HANDLE>, FileCloser>;

bool readAt(HANDLE file, LONGLONG offset, void* into, std::size_t size)
{
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    DWORD read = 0;
    return size <= MAXDWORD && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
           ReadFile(file, into, DWORD(size), &read, nullptr) && read == size;
}

std::wstring moduleFile(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A full buffer means the name was cut short.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace

UniquePages readFromImageFile(HMODULE module, const void* data, std::size_t size)
{
    // A module loaded as a data file has its low bits set and no sections.
    const auto base = reinterpret_cast<std::uintptr_t>(module);
    if (!module || (base & 3) != 0 || size == 0)
        return {};
    const auto* image = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE)
        return {};
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return {};
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(data);
    if (address < base)
        return {};
    const std::uintptr_t rva = address - base;
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
    const WORD count = nt->FileHeader.NumberOfSections;
    LONGLONG offset = -1;
    for (WORD i = 0; i < count; ++i) {
        const IMAGE_SECTION_HEADER& section = sections[i];
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress <= section.SizeOfRawData &&
            size <= section.SizeOfRawData - (rva - section.VirtualAddress)) {
            offset = LONGLONG(section.PointerToRawData) + LONGLONG(rva - section.VirtualAddress);
            break;
        }
    }
    if (offset < 0)
        return {};

    const std::wstring path = moduleFile(module);
    if (path.empty())
        return {};
    const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return {};
    const UniqueFile file(opened);
    // The loader leaves the file header and the section table as they are
    // in the file; another build's differ in its time stamp or in its
    // sections' sizes.
    const auto* fileHeader = reinterpret_cast<const unsigned char*>(&nt->FileHeader);
    const auto* tableEnd = reinterpret_cast<const unsigned char*>(sections + count);
    const std::size_t headers = std::size_t(tableEnd - fileHeader);
    std::string onDisk(headers, '\0');
    if (!readAt(file.get(), dos->e_lfanew + LONGLONG(offsetof(IMAGE_NT_HEADERS, FileHeader)), onDisk.data(),
                headers) ||
        std::memcmp(onDisk.data(), fileHeader, headers) != 0)
        return {};

    UniquePages pages(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!pages || !readAt(file.get(), offset, pages.get(), size))
        return {};
    return pages;
}

}  // namespace trevnik::ui::win32
