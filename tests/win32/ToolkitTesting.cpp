/*
 * Plays the user's part for the toolkit's tests and reads back what came of it. Keys and mouse
 * events are only queued with the system, so a test must let the toolkit handle its messages, as
 * waitFor does, before it looks for their effect. placeOf and expectedPlace both give pixels, so a
 * control's real and computed rectangles can be compared. Captured pixels are a copy, read without
 * touching the window again.
 */
#include "tests/win32/ToolkitTesting.h"

#include "ui/win32/Win32Resources.h"

#include <algorithm>
#include <memory>

namespace trevnik::testing {

ui::ControlSpec controlSpec(ui::ControlKind kind, std::string name, std::string caption, ui::Rect rect, int tab)
{
    ui::ControlSpec c;
    c.kind = kind;
    c.name = std::move(name);
    c.caption = std::move(caption);
    c.rect = rect;
    c.tabIndex = tab;
    return c;
}

namespace {

void send(INPUT input)
{
    SendInput(1, &input, sizeof input);
}

INPUT keyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

INPUT mouseInput(DWORD flags, POINT screen)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute mouse positions run from 0 to 65535 over the primary screen, whatever its size: on
    // one 1920 pixels wide, x 1919 becomes 65535 and x 960 becomes 32785.
    input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return input;
}

POINT middleOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

bool waitFor(Win32Toolkit& toolkit, const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // Messages are handled before the condition is asked, so an effect already queued counts,
        // and the condition is asked at least once even with a timeout of 0.
        toolkit.processPending();
        if (done())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(std::min<ULONGLONG>(end - now, 20)), QS_ALLINPUT);
    }
}

bool showInFront(Win32Toolkit& toolkit, Win32Form& form)
{
    form.show();
    return waitFor(toolkit, [&] {
        // Windows may refuse SetForegroundWindow, so it is tried again on each round.
        // GetActiveWindow sees only the calling thread's windows, so the form must belong to this
        // thread.
        if (GetForegroundWindow() != form.window())
            SetForegroundWindow(form.window());
        return GetForegroundWindow() == form.window() && GetActiveWindow() == form.window();
    });
}

void pressKey(WORD key, bool shift)
{
    if (shift)
        send(keyInput(VK_SHIFT, false));
    send(keyInput(key, false));
    send(keyInput(key, true));
    if (shift)
        send(keyInput(VK_SHIFT, true));
}

void clickOn(HWND window)
{
    const POINT at = middleOf(window);
    // Button events without MOUSEEVENTF_MOVE act where the pointer already is, so the move has to
    // come first.
    send(mouseInput(MOUSEEVENTF_MOVE, at));
    send(mouseInput(MOUSEEVENTF_LEFTDOWN, at));
    send(mouseInput(MOUSEEVENTF_LEFTUP, at));
}

void pointAt(HWND window)
{
    send(mouseInput(MOUSEEVENTF_MOVE, middleOf(window)));
}

RECT placeOf(HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT expectedPlace(const ui::Rect& twips, UINT dpi)
{
    // An inch has 1440 twips. The width is rounded apart from the left edge: at 96 DPI, left 1000
    // and width 1000 give 67 and 134, where rounding the right edge at 2000 would give 133.
    const int left = MulDiv(twips.left, int(dpi), 1440);
    const int top = MulDiv(twips.top, int(dpi), 1440);
    return {left, top, left + MulDiv(twips.width, int(dpi), 1440), top + MulDiv(twips.height, int(dpi), 1440)};
}

Capture captureOwnWindow(HWND window)
{
    Capture capture;
    RECT client{};
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return capture;
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    capture.width = client.right;
    capture.height = client.bottom;
    const BITMAPINFO info = ui::win32::topDownRgb32(capture.width, capture.height);
    using ui::win32::UniqueBitmap;
    using ui::win32::UniqueDc;
    const ui::win32::WindowDc source(window);
    const UniqueDc memory(CreateCompatibleDC(source.get()));
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(source.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // The size is already set in `capture`, so a failure returns a fresh one, with no size and no
    // pixels.
    if (!memory || !bitmap || !bits)
        return {};
    {
        const ui::win32::SelectGuard selected(memory.get(), bitmap.get());
        if (!BitBlt(memory.get(), 0, 0, capture.width, capture.height, source.get(), 0, 0, SRCCOPY))
            return {};
        GdiFlush();
    }
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    capture.pixels.assign(pixels, pixels + std::size_t(capture.width) * std::size_t(capture.height));
    for (std::uint32_t& pixel : capture.pixels)
        pixel &= 0x00FFFFFF;
    return capture;
}

COLORREF colourAt(const Capture& capture, int x, int y)
{
    const std::uint32_t p = capture.at(x, y);
    // COLORREF keeps red in the low byte, the reverse of a capture: 0x00FF8000 becomes 0x000080FF.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

Capture partOf(const Capture& capture, const RECT& rect)
{
    Capture part;
    const int left = std::clamp(int(rect.left), 0, capture.width);
    const int top = std::clamp(int(rect.top), 0, capture.height);
    // Clamped from `left` on, so a rectangle beyond the capture or turned inside out gives no
    // width rather than a negative one: 120 to 150 in a capture 100 wide becomes 100 to 100.
    const int right = std::clamp(int(rect.right), left, capture.width);
    const int bottom = std::clamp(int(rect.bottom), top, capture.height);
    part.width = right - left;
    part.height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        const auto row = capture.pixels.begin() + std::ptrdiff_t(y) * capture.width;
        part.pixels.insert(part.pixels.end(), row + left, row + right);
    }
    return part;
}

std::string windowText(HWND window)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    // GetWindowTextW needs room for the ending null but does not count it: "OK" takes a buffer of
    // 3 and is cut back to 2.
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return platform::win32::utf8Text(text);
}

std::wstring className(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace trevnik::testing
