#pragma once
// Bytes of a module's image read from its file instead of through the
// mapped image. For data that a system call copies anyway, such as a face
// that AddFontMemResourceEx takes: read through the image, its pages would
// join the working set and stay there, so the process would hold it twice.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>
#include <memory>

namespace trevnik::ui::win32 {

struct PagesFreer {
    void operator()(void* pages) const noexcept { VirtualFree(pages, 0, MEM_RELEASE); }
};
// Committed pages of their own, so that freeing them gives them back to
// the system at once.
using UniquePages = std::unique_ptr<void, PagesFreer>;

// The `size` bytes at `data` within `module`'s image, read from the
// module's file. Null when they do not lie within one of its sections, the
// file cannot be read, or its headers are not the image's (the file was
// replaced since the module was loaded); the caller then uses the image.
UniquePages readFromImageFile(HMODULE module, const void* data, std::size_t size);

}  // namespace trevnik::ui::win32
