#pragma once
// The DPI arithmetic of the Win32 toolkit: the system's DPI and a window's,
// the frame around a client area and the system's metrics at a DPI. The
// calls of newer Windows are looked up at run time, so that the program
// still starts on older ones, which have one DPI for every window.

#include "ui/Metrics.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace trevnik::ui::win32 {

inline constexpr UINT kDefaultDpi = UINT(ui::kDefaultDpi);

UINT systemDpi();
// The DPI a window is drawn at; the system's where Windows has no per-window DPI.
UINT windowDpi(HWND window);
// The window size whose client area is width x height pixels.
SIZE frameSize(int width, int height, DWORD style, DWORD exStyle, UINT dpi);
int systemMetric(int index, UINT dpi);

}  // namespace trevnik::ui::win32
