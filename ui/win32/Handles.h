#pragma once
// Owners of GDI and USER handles: each handle the toolkit makes is held by
// exactly one of these, which frees it the system's way for its kind. Also
// the look-up of a call that only some Windows have, and the header of the
// one kind of bitmap the toolkit makes.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <type_traits>

namespace trevnik::ui::win32 {

template <typename Handle, auto Free>
struct HandleDeleter {
    void operator()(Handle handle) const noexcept { Free(handle); }
};

template <typename Handle, auto Free>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter<Handle, Free>>;

inline void deleteGdiObject(HGDIOBJ object) noexcept { DeleteObject(object); }
inline void destroyIcon(HICON icon) noexcept { DestroyIcon(icon); }
inline void destroyCursor(HCURSOR cursor) noexcept { DestroyCursor(cursor); }
inline void destroyWindow(HWND window) noexcept { DestroyWindow(window); }
inline void deleteDc(HDC dc) noexcept { DeleteDC(dc); }
inline void removeFontResource(HANDLE font) noexcept { RemoveFontMemResourceEx(font); }

using UniqueFont = UniqueHandle<HFONT, deleteGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, deleteGdiObject>;
using UniqueBitmap = UniqueHandle<HBITMAP, deleteGdiObject>;
using UniqueIcon = UniqueHandle<HICON, destroyIcon>;
using UniqueCursor = UniqueHandle<HCURSOR, destroyCursor>;
// A top-level window; its child windows are the system's to destroy with it.
using UniqueWindow = UniqueHandle<HWND, destroyWindow>;
using UniqueDc = UniqueHandle<HDC, deleteDc>;
using UniqueFontResource = UniqueHandle<HANDLE, removeFontResource>;

// A DC obtained with GetDC, released to the window it came from.
class WindowDc {
public:
    explicit WindowDc(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    ~WindowDc()
    {
        if (m_dc)
            ReleaseDC(m_window, m_dc);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return m_dc; }

private:
    HWND m_window;
    HDC m_dc;
};

// Selects an object into a DC for the lifetime of this guard.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~SelectGuard() { SelectObject(m_dc, m_previous); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// The function `name` of a DLL the process has loaded, or null; the program
// still starts where Windows lacks it.
template <typename Function>
void lookUp(HMODULE module, const char* name, Function& function)
{
    // Through void(*)(): the one function type that converts to any other
    // without a warning.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A top-down 32-bit BI_RGB bitmap of the size, as pictures are blended into
// and windows are read back.
inline BITMAPINFO topDownRgb32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace trevnik::ui::win32
