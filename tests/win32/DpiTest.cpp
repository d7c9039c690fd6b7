// A window that moves to a screen of another DPI lays itself out again:
// places, client size and fonts follow the new DPI.

#include "tests/win32/ToolkitTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trevnik::testing {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

ui::FormLayout layout()
{
    ui::FormLayout f;
    f.name = "FrmDpi";
    f.title = "DPI";
    f.clientWidth = 4500;
    f.clientHeight = 3000;
    f.back = ui::Colour{0x00C0FFFF};
    f.icon = "icon.ico";
    const struct {
        ControlKind kind;
        const char* name;
        ui::Rect rect;
    } controls[] = {
        {ControlKind::Label, "Label1", {120, 120, 2000, 375}},
        {ControlKind::Button, "Cmd1", {120, 600, 2535, 735}},
        {ControlKind::PushButton, "CmdClose", {2760, 600, 975, 375}},
        {ControlKind::TextBox, "Txt1", {120, 1500, 1815, 540}},
        {ControlKind::Picture, "Pic1", {2400, 1500, 1800, 900}},
        {ControlKind::Line, "Line1", {120, 2700, 4200, 15}},
    };
    int tab = 0;
    for (const auto& c : controls) {
        ControlSpec s;
        s.kind = c.kind;
        s.name = c.name;
        s.caption = c.name;
        s.rect = c.rect;
        s.tabIndex = tab++;
        if (c.kind == ControlKind::Picture)
            s.picture = "mob.jpg";
        else if (c.kind != ControlKind::Line && c.kind != ControlKind::PushButton)
            s.font = ui::Font{"Arial Rounded MT Bold", 14.25};
        f.controls.push_back(s);
    }
    return f;
}

int fontHeight(HWND window)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
}

TEST(Dpi, changedDpi_laysOutControlsFontsAndClientAreaAgain)
{
    Win32Toolkit toolkit;
    const ui::FormLayout f = layout();
    auto& form = static_cast<Win32Form&>(toolkit.createForm(f, {}));
    ASSERT_TRUE(showInFront(toolkit, form));
    const UINT from = GetDpiForWindow(form.window());
    const UINT to = from * 3 / 2;
    RECT suggested{};
    GetWindowRect(form.window(), &suggested);
    SendMessageW(form.window(), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    toolkit.processPending();

    for (const ControlSpec& c : f.controls) {
        SCOPED_TRACE(c.name);
        RECT want = expectedPlace(c.rect, to);
        if (c.kind == ControlKind::Line)
            want.bottom = want.top + 1;
        const RECT got = placeOf(form.widget(c.name));
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);
        if (c.font) {
            EXPECT_EQ(fontHeight(form.widget(c.name)), -MulDiv(1425, int(to), 7200));
        }
    }
    EXPECT_EQ(fontHeight(form.widget("CmdClose")), -MulDiv(12, int(to), 72));
    // The frame around the layout's client area at the new DPI. (Wine keeps
    // the frame at the DPI the window really has, so only the frame is
    // compared here, not the client area it leaves.)
    RECT frame{0, 0, MulDiv(f.clientWidth, int(to), 1440), MulDiv(f.clientHeight, int(to), 1440)};
    AdjustWindowRectExForDpi(&frame, DWORD(GetWindowLongPtrW(form.window(), GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongPtrW(form.window(), GWL_EXSTYLE)), to);
    RECT moved{};
    GetWindowRect(form.window(), &moved);
    EXPECT_EQ(moved.right - moved.left, frame.right - frame.left);
    EXPECT_EQ(moved.bottom - moved.top, frame.bottom - frame.top);
    EXPECT_EQ(moved.left, suggested.left);
    EXPECT_EQ(moved.top, suggested.top);
    // The picture is drawn at the new size, not cut at the old one.
    const Capture shot = captureOwnWindow(form.window());
    const RECT picture = placeOf(form.widget("Pic1"));
    EXPECT_NE(colourAt(shot, picture.right - 2, picture.bottom - 2), RGB(0xFF, 0xFF, 0xC0));
}

}  // namespace
}  // namespace trevnik::testing
