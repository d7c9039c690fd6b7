// The yardstick for the Windows program's start-up: the least a Win32
// program of the same size does before its first frame. One window with the
// main window's client size, style and back colour, one label showing a
// text, and the program's kind of manifest (the system's visual styles and
// per-monitor DPI awareness), so that it pays for the same start of the
// common controls.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr COLORREF kBack = RGB(0xFF, 0xFF, 0xC0);
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
HBRUSH backBrush = nullptr;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), kBack);
        return reinterpret_cast<LRESULT>(backBrush);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    backBrush = CreateSolidBrush(kBack);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = backBrush;
    windowClass.lpszClassName = L"TrevnikBaseline";
    RegisterClassExW(&windowClass);

    RECT frame{0, 0, 1129, 697};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Baseline", kStyle, CW_USEDEFAULT,
                                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                        nullptr, instance, nullptr);
    CreateWindowExW(0, L"STATIC", L"Choose your question:", WS_CHILD | WS_VISIBLE, 24, 16, 265, 41, window,
                    nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(backBrush);
    return 0;
}
