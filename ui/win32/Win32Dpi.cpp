/*
 * Sizes are worked out for a given DPI with user32's DPI-aware calls where they exist, and
 * otherwise with the older calls. Each function tests its own pointer in one shared table, so a
 * single absent call affects just the functions that use it.
 */
#include "ui/win32/Win32Dpi.h"

#include "ui/win32/Handles.h"

namespace trevnik::ui::win32 {

namespace {

// Calls of Windows 10 that the manifest's per-monitor awareness needs.
struct DpiCalls {
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
    UINT(WINAPI* dpiForSystem)() = nullptr;
    BOOL(WINAPI* adjustWindowRect)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
    int(WINAPI* systemMetrics)(int, UINT) = nullptr;
};

const DpiCalls& dpiCalls()
{
    // Filled once, at the first use; a name that is not found leaves its pointer null.
    static const DpiCalls calls = [] {
        DpiCalls c;
        if (const HMODULE user = GetModuleHandleW(L"user32.dll")) {
            lookUp(user, "GetDpiForWindow", c.dpiForWindow);
            lookUp(user, "GetDpiForSystem", c.dpiForSystem);
            lookUp(user, "AdjustWindowRectExForDpi", c.adjustWindowRect);
            lookUp(user, "GetSystemMetricsForDpi", c.systemMetrics);
        }
        return c;
    }();
    return calls;
}

}  // namespace

UINT systemDpi()
{
    if (const auto forSystem = dpiCalls().dpiForSystem)
        return forSystem();
    const WindowDc screen(nullptr);
    const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
    return dpi > 0 ? UINT(dpi) : kDefaultDpi;
}

UINT windowDpi(HWND window)
{
    if (const auto forWindow = dpiCalls().dpiForWindow) {
        // GetDpiForWindow gives 0 for an invalid window, which then gets the system's DPI.
        if (const UINT dpi = forWindow(window))
            return dpi;
    }
    return systemDpi();
}

SIZE frameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi)
{
    // The client area grows outwards from the origin, so left and top turn negative: 300 x 200
    // becoming (-8, -31, 308, 208) gives 316 x 239.
    RECT frame{0, 0, width, height};
    if (const auto adjust = dpiCalls().adjustWindowRect)
        adjust(&frame, style, FALSE, exStyle, dpi);
    else
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

int systemMetric(int index, UINT dpi)
{
    if (const auto metrics = dpiCalls().systemMetrics)
        return metrics(index, dpi);
    // Scales from the system's DPI, rounding to nearest: 17 pixels at 96 become 26 at 144.
    return MulDiv(GetSystemMetrics(index), int(dpi), int(systemDpi()));
}

}  // namespace trevnik::ui::win32
