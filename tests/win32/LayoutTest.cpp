// The toolkit's windows as a layout describes them: the system's classes,
// places at the window's DPI, captions, colours, fonts and pictures, read
// back from the windows themselves. Under tests/win32/at-dpi.sh the same
// checks run at 144 DPI.

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "ui/Faces.h"
#include "ui/win32/ResourceIds.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Painting.h"
#include "ui/win32/Win32Resources.h"
#include "quiz/Game.h"
#include "tests/Fakes.h"
#include "tests/ShippedCatalogs.h"
#include "tests/win32/ToolkitTesting.h"
#include "screens/MainWindow.h"
#include "screens/InstructionsWindow.h"

#include <gtest/gtest.h>
#include <trevnik/Settings.h>

#include <commctrl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace trevnik::testing {
namespace {

using ui::Alignment;
using ui::Colour;
using ui::ControlKind;
using ui::ControlSpec;
using ui::Font;

// The bytes run blue, green, red from the top: 0x00C0FFFF is red FF, green FF, blue C0, a light
// yellow, and 0x000000FF is pure red.
constexpr Colour kBack{0x00C0FFFF};
constexpr Colour kGreen{0x00C0FFC0};
constexpr Colour kPink{0x00C0C0FF};
constexpr Colour kCyan{0x00FFFFC0};
constexpr Colour kRed{0x000000FF};
constexpr Colour kBlue{0x00FF0000};
// The high bit marks a system colour and the low byte is its index: 0x0F is 15, COLOR_BTNFACE. The
// colour test therefore compares with GetSysColor and not with a fixed value.
constexpr Colour kButtonFace{0x8000000F};

// Used by both CmdFlat and LblRight, which lets the font test check that equal fonts share one
// handle. kHeading14 differs from it only in the last value and must get a handle of its own.
const Font kRounded14{"Arial Rounded MT Bold", 14.25};
const Font kRounded18{"Arial Rounded MT Bold", 18};
const Font kHeading14{"Arial Rounded MT Bold", 14.25, false, true};
const Font kNarrow12{"Arial Narrow", 12};
const Font kNarrowBold12{"Arial Narrow", 12, true};
const Font kArial12{"Arial", 12};

// One control of each kind and setting that the program's windows use.
ui::FormLayout sampleLayout()
{
    ui::FormLayout f;
    f.name = "FrmSample";
    f.title = "Sample & co";
    // Places and sizes are in 1/1440 inch. 6000 by 3600 makes a client area of 400 by 240 pixels
    // at 96 DPI and 600 by 360 at 144.
    f.clientWidth = 6000;
    f.clientHeight = 3600;
    f.back = kBack;
    f.icon = "icon.ico";
    f.pointerIcon = "pointer.ico";
    f.pointerHotX = 11;
    f.pointerHotY = 1;
    // The position in this list decides the control's window ID, and the tab numbers run
    // differently from it on purpose of neither: the two orders are independent.
    auto& c = f.controls;

    ControlSpec amp = controlSpec(ControlKind::Label, "LblAmp", "Fish & Chips", {120, 120, 2400, 375}, 2);
    amp.font = kArial12;
    amp.back = kGreen;
    amp.fore = kRed;
    c.push_back(amp);

    ControlSpec flat = controlSpec(ControlKind::Button, "CmdFlat", "Create a desktop shortcut",
                                   {120, 750, 3375, 735}, 1);
    flat.font = kRounded14;
    flat.back = kPink;
    flat.alignment = Alignment::Centre;
    c.push_back(flat);

    ControlSpec push = controlSpec(ControlKind::PushButton, "CmdPush", "Close", {3600, 900, 975, 375}, 3);
    push.alignment = Alignment::Centre;
    c.push_back(push);

    ControlSpec box = controlSpec(ControlKind::TextBox, "TxtBox", "", {120, 1650, 1815, 540}, 0);
    box.font = kRounded18;
    box.back = kCyan;
    box.alignment = Alignment::Centre;
    c.push_back(box);

    // 1800 by 900 units are 120 by 60 pixels at 96 DPI, exactly the size of the bitmap, so the
    // picture test can compare pixel for pixel there.
    ControlSpec picture = controlSpec(ControlKind::Picture, "PicMob", "", {2400, 1650, 1800, 900});
    picture.picture = "mob.jpg";
    picture.pointer = ui::Pointer::Custom;
    c.push_back(picture);

    c.push_back(controlSpec(ControlKind::Line, "Line1", "", {120, 1560, 5700, 15}));

    // The blank at the end of the caption matters: the right-alignment test measures the gap it
    // leaves. No back colour is set, so the form's must show through.
    ControlSpec right = controlSpec(ControlKind::Label, "LblRight", "2 times table: ", {3600, 120, 2175, 495}, 4);
    right.font = kRounded14;
    right.alignment = Alignment::Right;
    c.push_back(right);
    // Crosses the label's last row of pixels, as the score table's lines do.
    c.push_back(controlSpec(ControlKind::Line, "Line2", "", {3600, 600, 2280, 15}));

    // Holds two lone CRs, a CR LF and a lone LF, so that one caption covers each form of line
    // break.
    ControlSpec breaks = controlSpec(ControlKind::Label, "LblBreaks", "one\r\rtwo\r\nthree\nfour",
                                     {4500, 1650, 1400, 1800}, 5);
    breaks.font = kNarrowBold12;
    breaks.back = kButtonFace;
    c.push_back(breaks);

    ControlSpec link = controlSpec(ControlKind::Label, "LblLink", "www.example.com", {120, 3000, 2055, 375}, 6);
    link.font = kNarrow12;
    link.fore = kBlue;
    link.pointer = ui::Pointer::Custom;
    c.push_back(link);

    ControlSpec heading = controlSpec(ControlKind::Label, "LblHeading", "Score", {2400, 3000, 1215, 495}, 7);
    heading.font = kHeading14;
    heading.alignment = Alignment::Centre;
    c.push_back(heading);
    return f;
}

// GDI calls this for a font that matches the query. One match is enough, so it returns 0 to end
// the enumeration; if nothing matches it is not called and the flag stays false.
int CALLBACK noteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// Asks GDI for the exact family name, because creating a font would succeed with a substitute. The
// name is cut to LF_FACESIZE - 1 characters, and the zeroed struct supplies the terminator that
// copy() does not write.
bool isInstalled(const std::string& face)
{
    LOGFONTW query{};
    query.lfCharSet = ANSI_CHARSET;
    platform::win32::wideText(face).copy(query.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &query, noteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// What GDI chose for a font handle, as opposed to the LOGFONT, which keeps repeating the name that
// was asked for.
struct Realised {
    std::string face;
    int weight = 0;
    TEXTMETRICW metrics{};
};

// The choice of face is made when the font is selected into a device context, so name and metrics
// are read from there. The earlier font goes back in before the context is released, so that the
// caller's font is not left selected.
Realised realised(HFONT font)
{
    Realised r;
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    GetTextMetricsW(dc, &r.metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    r.face = platform::win32::utf8Text(face);
    r.weight = int(r.metrics.tmWeight);
    return r;
}

// The handle still belongs to whoever gave it to the control; callers only read it and must not
// delete it.
HFONT fontOf(HWND window)
{
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

// What a caption needs, drawn in its control's font with word breaks at the
// control's width, as the static control and the flat button draw it.
SIZE captionExtent(HWND control, int width, const std::wstring& text)
{
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, fontOf(control));
    // The height starts at 0 because DT_CALCRECT draws nothing and sets the rectangle to what the
    // text needs. A single word wider than the given width also widens the rectangle, and that is
    // how a caller sees that a caption does not fit.
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

// Smoothed text has few pixels of the exact colour, so a channel may be off by up to 47. For red,
// (210, 40, 40) counts, with differences of 45, 40 and 40; a channel that is 48 off does not.
bool isText(COLORREF pixel, COLORREF colour)
{
    const auto close = [](int a, int b) { return std::abs(a - b) < 48; };
    return close(GetRValue(pixel), GetRValue(colour)) && close(GetGValue(pixel), GetGValue(colour)) &&
           close(GetBValue(pixel), GetBValue(colour));
}

// Gives a rough measure of text in a colour. The tests ask for more than 10 pixels or for exactly
// 0, since the precise number depends on the font and its smoothing.
int countPixels(const Capture& capture, COLORREF colour)
{
    int count = 0;
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x)
            count += isText(colourAt(capture, x, y), colour) ? 1 : 0;
    }
    return count;
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolkit.setMessageBoxHook([this](std::string_view text, std::string_view, int) {
            messages.emplace_back(text);
            return ui::kOk;
        });
        form = &static_cast<Win32Form&>(toolkit.createForm(layout, {}));
        ASSERT_TRUE(showInFront(toolkit, *form));
        dpi = GetDpiForWindow(form->window());
    }

    HWND widget(const std::string& name) const { return form->widget(name); }
    RECT place(const std::string& name) const { return placeOf(widget(name)); }
    // Reads a pixel by its offset within a control. Negative offsets count from the far edge, and
    // as right and bottom lie just outside the control, -1 is its last column or row: (-2, 1) is
    // the last column but one in the second row.
    COLORREF pixel(const Capture& shot, const std::string& name, int dx, int dy) const
    {
        const RECT r = place(name);
        return colourAt(shot, dx >= 0 ? r.left + dx : r.right + dx, dy >= 0 ? r.top + dy : r.bottom + dy);
    }

    Win32Toolkit toolkit;
    const ui::FormLayout layout = sampleLayout();
    Win32Form* form = nullptr;
    UINT dpi = 96;
    std::vector<std::string> messages;
};

TEST_F(LayoutTest, window_opensAtTheExpectedDpi_withTheLayoutsClientSizeAndTitle)
{
    // at-dpi.sh sets the DPI that the run must have come up at.
    const char* expected = std::getenv("TREVNIK_EXPECTED_DPI");
    // Without the variable the run was started by hand, and the window is expected at the system's
    // own DPI.
    EXPECT_EQ(dpi, expected ? UINT(std::atoi(expected)) : GetDpiForSystem());
    RECT client{};
    GetClientRect(form->window(), &client);
    EXPECT_EQ(client.right, MulDiv(layout.clientWidth, int(dpi), 1440));
    EXPECT_EQ(client.bottom, MulDiv(layout.clientHeight, int(dpi), 1440));
    EXPECT_EQ(windowText(form->window()), "Sample & co");
    const LONG_PTR style = GetWindowLongPtrW(form->window(), GWL_STYLE);
    // WS_OVERLAPPEDWINDOW is several bits, so the masked value is compared with the whole; a plain
    // non-zero test would pass with just one of them.
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_FALSE(IsIconic(form->window()) || IsZoomed(form->window()));
    // A window without an owner gets its own taskbar button and is not hidden when another one is
    // minimised.
    EXPECT_EQ(GetWindow(form->window(), GW_OWNER), nullptr);
}

TEST_F(LayoutTest, controls_areTheSystemsOwnWindowsAtTheirPlaces)
{
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        const ControlSpec& c = layout.controls[i];
        SCOPED_TRACE(c.name);
        const HWND w = widget(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(GetDlgCtrlID(w), ui::win32::kFirstControlId + int(i));
        EXPECT_TRUE(IsWindowVisible(w));
        RECT want = expectedPlace(c.rect, dpi);
        if (c.kind == ControlKind::Line)
            want.bottom = want.top + 1;
        const RECT got = placeOf(w);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.right, want.right);
        EXPECT_EQ(got.bottom, want.bottom);

        const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        const std::wstring kind = className(w);
        switch (c.kind) {
        case ControlKind::Label: {
            EXPECT_EQ(_wcsicmp(kind.c_str(), L"Static"), 0);
            EXPECT_TRUE(style & SS_NOTIFY);
            EXPECT_FALSE(style & WS_TABSTOP);
            // A heading draws its caption and its underline itself.
            if (c.font && c.font->underline) {
                EXPECT_EQ(style & SS_TYPEMASK, SS_OWNERDRAW);
                break;
            }
            EXPECT_TRUE(style & SS_NOPREFIX);
            const LONG_PTR align = c.alignment == Alignment::Right    ? SS_RIGHT
                                   : c.alignment == Alignment::Centre ? SS_CENTER
                                                                      : SS_LEFT;
            EXPECT_EQ(style & SS_TYPEMASK, align);
            EXPECT_FALSE(style & WS_TABSTOP);
            break;
        }
        case ControlKind::Button:
            EXPECT_EQ(_wcsicmp(kind.c_str(), L"Button"), 0);
            EXPECT_EQ(style & BS_TYPEMASK, BS_OWNERDRAW);
            EXPECT_TRUE(style & WS_TABSTOP);
            break;
        case ControlKind::PushButton:
            EXPECT_EQ(_wcsicmp(kind.c_str(), L"Button"), 0);
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON);  // not the default button
            EXPECT_TRUE(style & WS_TABSTOP);
            break;
        case ControlKind::TextBox:
            EXPECT_EQ(_wcsicmp(kind.c_str(), L"Edit"), 0);
            EXPECT_TRUE(style & ES_CENTER);
            EXPECT_TRUE(style & ES_AUTOHSCROLL);
            EXPECT_FALSE(style & ES_MULTILINE);
            EXPECT_EQ(SendMessageW(w, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
            break;
        case ControlKind::Picture:
            EXPECT_EQ(_wcsicmp(kind.c_str(), L"Static"), 0);
            EXPECT_EQ(style & SS_TYPEMASK, SS_OWNERDRAW);
            EXPECT_TRUE(style & SS_NOTIFY);
            break;
        case ControlKind::Line:
            EXPECT_EQ(_wcsicmp(kind.c_str(), L"Static"), 0);
            EXPECT_FALSE(style & SS_NOTIFY);
            break;
        }
    }
}

TEST_F(LayoutTest, captions_showAmpersandsAndLineBreaks_andReadBackAsSet)
{
    EXPECT_EQ(windowText(widget("LblAmp")), "Fish & Chips");
    EXPECT_EQ(form->control("LblAmp").text(), "Fish & Chips");
    // A lone CR and a lone LF become CR LF, the line break a static control draws.
    EXPECT_EQ(windowText(widget("LblBreaks")), "one\r\n\r\ntwo\r\nthree\r\nfour");
    // The conversion concerns the window alone: text() gives back the string as it was set, with
    // its mixed line breaks.
    EXPECT_EQ(form->control("LblBreaks").text(), "one\r\rtwo\r\nthree\nfour");
    // The width of 1000 pixels keeps word wrap out of the measurement, so that just the explicit
    // breaks count.
    const SIZE lines = captionExtent(widget("LblBreaks"), 1000, platform::win32::wideText(windowText(widget("LblBreaks"))));
    const SIZE line = captionExtent(widget("LblBreaks"), 1000, L"one");
    // The lines are "one", an empty one from the second CR, "two", "three" and "four".
    EXPECT_EQ(lines.cy, 5 * line.cy);

    form->control("LblAmp").setText("\xC2\xA9 Caf\xC3\xA9 & more");
    EXPECT_EQ(form->control("LblAmp").text(), "\xC2\xA9 Caf\xC3\xA9 & more");
    EXPECT_EQ(windowText(widget("LblAmp")), "\xC2\xA9 Caf\xC3\xA9 & more");
    form->control("CmdFlat").setText("A & B");
    EXPECT_EQ(windowText(widget("CmdFlat")), "A & B");
    form->control("TxtBox").setText("42 \xC3\xA9");
    EXPECT_EQ(form->control("TxtBox").text(), "42 \xC3\xA9");
    EXPECT_EQ(windowText(widget("TxtBox")), "42 \xC3\xA9");
}

TEST_F(LayoutTest, rightAlignedCaption_keepsTheWidthOfItsTrailingBlank)
{
    const Capture shot = captureOwnWindow(form->window());
    ASSERT_FALSE(shot.pixels.empty());
    const RECT r = place("LblRight");
    const COLORREF back = ui::win32::nativeColour(kBack);
    const int lineTop = place("Line2").top;  // crosses the label
    int inkRight = -1;
    for (int x = r.right - 1; x >= r.left && inkRight < 0; --x) {
        for (int y = r.top; y < lineTop; ++y) {
            if (colourAt(shot, x, y) != back) {
                inkRight = x;
                break;
            }
        }
    }
    ASSERT_GE(inkRight, r.left) << "the caption is not drawn";
    const SIZE blank = captionExtent(widget("LblRight"), 1000, L"x x");
    const SIZE letters = captionExtent(widget("LblRight"), 1000, L"xx");
    EXPECT_GE(r.right - 1 - inkRight, blank.cx - letters.cx - 1);
}

// The underline a heading draws over its plain font is the one that the
// underlined font gives its caption, pixel for pixel, at every DPI the
// tests run at.
TEST_F(LayoutTest, underlinedCaption_showsWhatTheUnderlinedFontDraws)
{
    const Capture shot = partOf(captureOwnWindow(form->window()), place("LblHeading"));
    ASSERT_GT(shot.width, 0);
    const auto& heading = dynamic_cast<ui::win32::Win32Control&>(form->control("LblHeading"));
    LOGFONTW asked{};
    ASSERT_EQ(GetObjectW(fontOf(widget("LblHeading")), sizeof asked, &asked), int(sizeof asked));
    asked.lfUnderline = TRUE;
    const ui::win32::UniqueFont underlined(CreateFontIndirectW(&asked));

    const Capture drawn = testing::drawnText(ui::win32::shownCaption(heading.text()), underlined.get(),
                                             heading.foreColour(), heading.backColour(), {shot.width, shot.height},
                                             DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
    int differing = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x)
            differing += drawn.at(x, y) != shot.at(x, y) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "of " << shot.width * shot.height << " pixels at " << dpi << " dpi";
}

TEST_F(LayoutTest, colours_fillTheFormAndEachControl_andLinesLieAboveLabels)
{
    const Capture shot = captureOwnWindow(form->window());
    ASSERT_FALSE(shot.pixels.empty());
    using ui::win32::nativeColour;
    // Far from every control.
    EXPECT_EQ(colourAt(shot, shot.width - 2, shot.height - 2), nativeColour(kBack));
    EXPECT_EQ(pixel(shot, "LblAmp", -2, 1), nativeColour(kGreen));
    EXPECT_EQ(pixel(shot, "LblBreaks", -2, -2), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(shot, "LblRight", 1, 1), nativeColour(kBack));  // no back colour of its own
    // The flat button: a one-pixel border around a face of its back colour.
    const RECT flat = place("CmdFlat");
    const int middle = (flat.top + flat.bottom) / 2;
    EXPECT_EQ(colourAt(shot, flat.left, middle), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(colourAt(shot, flat.right - 1, middle), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(colourAt(shot, flat.left + 1, flat.top + 1), nativeColour(kPink));
    EXPECT_EQ(colourAt(shot, flat.left + 1, flat.bottom - 2), nativeColour(kPink));
    const RECT box = place("TxtBox");
    EXPECT_EQ(colourAt(shot, box.left + 4, box.top + 4), nativeColour(kCyan));  // clear of the caret
    // Lines in the window-text colour, one pixel high, also across the label.
    const RECT line = place("Line1");
    EXPECT_EQ(colourAt(shot, line.left + 3, line.top), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(colourAt(shot, line.left + 3, line.top + 1), nativeColour(kBack));
    const RECT crossing = place("Line2");
    ASSERT_GE(crossing.top, place("LblRight").top);
    ASSERT_LT(crossing.top, place("LblRight").bottom);
    EXPECT_EQ(colourAt(shot, crossing.left + 3, crossing.top), GetSysColor(COLOR_WINDOWTEXT));
    // Text in its fore colour.
    EXPECT_GT(countPixels(partOf(shot, place("LblAmp")), nativeColour(kRed)), 10);
    EXPECT_GT(countPixels(partOf(shot, place("LblLink")), nativeColour(kBlue)), 10);
}

TEST_F(LayoutTest, foreColourChange_repaintsTheLabelAtOnce)
{
    using ui::win32::nativeColour;
    EXPECT_GT(countPixels(partOf(captureOwnWindow(form->window()), place("LblAmp")), nativeColour(kRed)), 10);
    form->control("LblAmp").setForeColour(kBlue);
    toolkit.processPending();
    // The capture paints only what is invalid: the change must have asked.
    const Capture after = partOf(captureOwnWindow(form->window()), place("LblAmp"));
    EXPECT_EQ(countPixels(after, nativeColour(kRed)), 0);
    EXPECT_GT(countPixels(after, nativeColour(kBlue)), 10);
    form->control("LblAmp").setForeColour(Colour{0x80000012});
    const Capture system = partOf(captureOwnWindow(form->window()), place("LblAmp"));
    EXPECT_EQ(countPixels(system, nativeColour(kBlue)), 0);
    EXPECT_GT(countPixels(system, GetSysColor(COLOR_BTNTEXT)), 10);
}

TEST_F(LayoutTest, picture_showsTheResourceAtItsNaturalSize)
{
    const HRSRC found = FindResourceW(nullptr, L"MOB.JPG", RT_RCDATA);
    ASSERT_NE(found, nullptr);
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, data, sizeof header);
    ASSERT_EQ(header.biWidth, 120);
    ASSERT_EQ(header.biHeight, -60);
    // An opaque photograph: blue, green and red, the rows padded to 32 bits.
    ASSERT_EQ(header.biBitCount, 24);
    const int stride = (120 * 3 + 3) / 4 * 4;
    const RECT r = place("PicMob");
    EXPECT_EQ(r.right - r.left, MulDiv(120, int(dpi), 96));
    EXPECT_EQ(r.bottom - r.top, MulDiv(60, int(dpi), 96));
    if (dpi != 96)
        return;  // scaled with the layout: no longer pixel for pixel
    const Capture shot = partOf(captureOwnWindow(form->window()), r);
    const unsigned char* rows = data + sizeof header;
    int differing = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 120; ++x) {
            const unsigned char* p = rows + y * stride + 3 * x;
            differing += colourAt(shot, x, y) == RGB(p[2], p[1], p[0]) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(LayoutTest, fonts_areTheLayoutsOrTheirStandIns_atThePointSizeForTheDpi)
{
    struct StandIn {
        std::string family;
        std::string face;
        bool bold;
    };
    const StandIn standIns[] = {
        {"Arial Rounded MT Bold", "Trevnik Rounded", true},
        {"Arial Narrow", "Trevnik Narrow", false},
        {"Arial", "Trevnik Sans", false},
    };
    for (const ControlSpec& c : layout.controls) {
        if (!c.font)
            continue;
        SCOPED_TRACE(c.name);
        const HFONT font = fontOf(widget(c.name));
        ASSERT_NE(font, nullptr);
        LOGFONTW asked{};
        ASSERT_EQ(GetObjectW(font, sizeof asked, &asked), int(sizeof asked));
        EXPECT_EQ(asked.lfHeight, -MulDiv(int(std::lround(c.font->points * 100)), int(dpi), 7200));
        EXPECT_EQ(asked.lfCharSet, ANSI_CHARSET);
        // A label draws its underline itself, over the plain font.
        const bool underlined = c.font->underline && c.kind != ControlKind::Label;
        EXPECT_EQ(asked.lfUnderline != 0, underlined);

        const Realised got = realised(font);
        const StandIn* standIn = nullptr;
        for (const StandIn& s : standIns) {
            if (s.family == c.font->family)
                standIn = &s;
        }
        ASSERT_NE(standIn, nullptr);
        if (isInstalled(c.font->family)) {
            EXPECT_EQ(got.face, c.font->family);
            EXPECT_EQ(got.weight >= FW_BOLD, c.font->bold);
        } else {
            EXPECT_EQ(got.face, standIn->face);
            EXPECT_EQ(got.weight >= FW_BOLD, c.font->bold || standIn->bold);
        }
        EXPECT_EQ(got.metrics.tmUnderlined != 0, underlined);
    }
    // One font object for each distinct font, shared; a heading has the
    // plain font of its size.
    EXPECT_EQ(fontOf(widget("CmdFlat")), fontOf(widget("LblRight")));
    EXPECT_EQ(fontOf(widget("LblRight")), fontOf(widget("LblHeading")));
    EXPECT_NE(fontOf(widget("LblRight")), fontOf(widget("LblAmp")));
    // The toolkit's own font, for what the layout leaves to it, is the
    // "Sponsored by" caption's: Arial or its stand-in at 12 points.
    const Realised own = realised(fontOf(widget("CmdPush")));
    EXPECT_EQ(own.face, isInstalled("Arial") ? "Arial" : "Trevnik Sans");
    LOGFONTW asked{};
    GetObjectW(fontOf(widget("CmdPush")), sizeof asked, &asked);
    EXPECT_EQ(asked.lfHeight, -MulDiv(12, int(dpi), 72));
}

TEST_F(LayoutTest, icon_isTheProgramsAtBothSizes_andThePointerIsMadeFromItsPicture)
{
    // The size comes from the metrics for the window's DPI, not the system's, as the two can
    // differ.
    for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(form->window(), WM_GETICON, which, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, GetSystemMetricsForDpi(metric, dpi));
        // The bitmaps are copies made by GetIconInfo and have to be deleted here, while the icon
        // stays the window's.
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

// Rows of a capture that hold any pixel other than `back`.
std::vector<bool> inkRows(const Capture& capture, COLORREF back)
{
    // One flag for each row, from the top; a single differing pixel is enough to set it.
    std::vector<bool> rows(std::size_t(capture.height), false);
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x)
            rows[std::size_t(y)] = rows[std::size_t(y)] || colourAt(capture, x, y) != back;
    }
    return rows;
}

// Columns of a capture that hold any pixel other than `back`.
std::vector<bool> inkColumns(const Capture& capture, COLORREF back)
{
    std::vector<bool> columns(std::size_t(capture.width), false);
    for (int x = 0; x < capture.width; ++x) {
        for (int y = 0; y < capture.height; ++y)
            columns[std::size_t(x)] = columns[std::size_t(x)] || colourAt(capture, x, y) != back;
    }
    return columns;
}

// The characters of `text` that the font selected into the DC has no glyph
// for; GDI would draw them as empty boxes.
std::wstring missingGlyphs(HDC dc, const std::wstring& text)
{
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(dc, text.c_str(), int(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    std::wstring missing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (glyphs[i] == 0xFFFF && text[i] != L'\r' && text[i] != L'\n')
            missing += text[i];
    }
    return missing;
}

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | std::uint8_t(bytes.at(at + std::size_t(i)));
    return value;
}

// Whether a TrueType file maps the character to a glyph, by its Unicode cmap
// of format 4. Read from the file itself: under Wine a face of the same name
// on the host is drawn in its place, so only this shows what the program
// carries for Windows.
bool hasGlyph(std::string_view font, wchar_t c)
{
    std::size_t cmap = 0;
    for (std::uint32_t i = 0; i < bigEndian(font, 4, 2) && !cmap; ++i) {
        if (font.substr(12 + 16 * i, 4) == "cmap")
            cmap = bigEndian(font, 12 + 16 * i + 8, 4);
    }
    std::size_t table = 0;
    for (std::uint32_t i = 0; i < bigEndian(font, cmap + 2, 2) && !table; ++i) {
        const std::size_t record = cmap + 4 + 8 * i;
        const std::uint32_t platform = bigEndian(font, record, 2);
        const std::uint32_t encoding = bigEndian(font, record + 2, 2);
        const std::size_t at = cmap + bigEndian(font, record + 4, 4);
        if (((platform == 3 && encoding == 1) || (platform == 0 && encoding == 3)) && bigEndian(font, at, 2) == 4)
            table = at;
    }
    if (!table)
        throw std::runtime_error("the font has no Unicode cmap of format 4");
    const std::size_t segments = bigEndian(font, table + 6, 2) / 2;
    const std::size_t ends = table + 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t offsets = deltas + 2 * segments;
    for (std::size_t s = 0; s < segments; ++s) {
        if (std::uint32_t(c) > bigEndian(font, ends + 2 * s, 2))
            continue;
        const std::uint32_t first = bigEndian(font, starts + 2 * s, 2);
        if (std::uint32_t(c) < first)
            return false;
        const std::uint32_t delta = bigEndian(font, deltas + 2 * s, 2);
        const std::uint32_t offset = bigEndian(font, offsets + 2 * s, 2);
        std::uint32_t glyph = std::uint32_t(c);
        if (offset != 0) {
            glyph = bigEndian(font, offsets + 2 * s + offset + 2 * (std::uint32_t(c) - first), 2);
            if (glyph == 0)
                return false;
        }
        return ((glyph + delta) & 0xFFFF) != 0;
    }
    return false;
}

// The font file that the program carries for a control's face, where that
// face is missing.
std::string_view carriedFont(const ControlSpec& c)
{
    const Font font = c.font.value_or(ui::kToolkitFont);
    const ui::FontStandIn* standIn = ui::fontStandIn(font.family);
    if (!standIn)
        throw std::runtime_error("the program carries no stand-in for " + font.family);
    const bool bold = font.bold || standIn->bold;
    struct File {
        std::string_view face;
        bool bold;
        const wchar_t* resource;
    };
    constexpr File files[] = {
        {"Trevnik Rounded", true, L"TREVNIK_ROUNDED_BOLD"},
        {"Trevnik Narrow", false, L"TREVNIK_NARROW"},
        {"Trevnik Narrow", true, L"TREVNIK_NARROW_BOLD"},
        {"Trevnik Sans", false, L"TREVNIK_SANS"},
    };
    for (const File& file : files) {
        if (file.face == standIn->standIn && file.bold == bold) {
            const HRSRC found = FindResourceW(nullptr, file.resource, MAKEINTRESOURCEW(TREVNIK_FONT_TYPE));
            if (!found)
                break;
            return {static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                    std::size_t(SizeofResource(nullptr, found))};
        }
    }
    throw std::runtime_error("the program carries no file for " + std::string(standIn->standIn) +
                             (bold ? " bold" : ""));
}

// Every letter has its glyph in the face that draws the control, and in the
// stand-in that the program carries for it.
void expectGlyphs(Win32Form& form, const ControlSpec& c, const std::wstring& text)
{
    const HWND control = form.widget(c.name);
    const HDC dc = GetDC(control);
    const HGDIOBJ previous = SelectObject(dc, fontOf(control));
    const std::wstring missing = missingGlyphs(dc, text);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    EXPECT_TRUE(missing.empty()) << c.name << ": " << realised(fontOf(control)).face << " has no glyph for '"
                                 << platform::win32::utf8Text(missing) << "' in '" << platform::win32::utf8Text(text)
                                 << "'";
    const std::string_view carried = carriedFont(c);
    std::wstring notCarried;
    for (const wchar_t letter : text) {
        if (letter != L'\r' && letter != L'\n' && !hasGlyph(carried, letter))
            notCarried += letter;
    }
    EXPECT_TRUE(notCarried.empty()) << c.name << ": the stand-in the program carries has no glyph for '"
                                    << platform::win32::utf8Text(notCarried) << "' in '"
                                    << platform::win32::utf8Text(text) << "'";
}

const ControlSpec& specOf(const ui::FormLayout& layout, const std::string& name)
{
    for (const ControlSpec& c : layout.controls) {
        if (c.name == name)
            return c;
    }
    throw std::runtime_error(layout.name + " has no " + name);
}

// Each paragraph of a label's caption on a line of its own, as the layouts
// mean them, and all of them within its height, drawn with the word breaks
// the static control uses. What a label shows is its caption: a status
// message's or a question's window text is what a screen reader says, which
// may be longer.
void expectCaptionFits(Win32Form& form, const ControlSpec& c)
{
    const std::string& name = c.name;
    const HWND label = form.widget(name);
    RECT client{};
    GetClientRect(label, &client);
    const std::string caption = form.control(name).text();
    const std::wstring shown = ui::win32::shownCaption(caption);
    const HDC dc = GetDC(label);
    const HGDIOBJ previous = SelectObject(dc, fontOf(label));
    std::size_t start = 0;
    while (start <= shown.size()) {
        const std::size_t end = std::min(shown.find(L"\r\n", start), shown.size());
        const std::wstring paragraph = shown.substr(start, end - start);
        SIZE line{};
        GetTextExtentPoint32W(dc, paragraph.c_str(), int(paragraph.size()), &line);
        EXPECT_LE(line.cx, client.right) << name << ": '" << platform::win32::utf8Text(paragraph) << "' is "
                                         << line.cx - client.right << " px wider than its " << client.right << " px";
        start = end + 2;
    }
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    const SIZE need = captionExtent(label, client.right, shown);
    EXPECT_LE(need.cy, client.bottom) << name << ": '" << caption << "' takes " << need.cy << " px of height, "
                                      << need.cy - client.bottom << " px more than its " << client.bottom << " px";
    expectGlyphs(form, c, shown);
}

// The three buttons below the answer may take two lines, as "Create a
// desktop shortcut" does in English; the table buttons and "Playing
// instructions" one (po/README.md).
std::size_t linesFor(const ControlSpec& button)
{
    return button.name == "CmdSubmit" || button.name == "CmdExit" || button.name == "CmdShortcut" ? 2 : 1;
}

// A flat button's caption on as many lines as it may take, each leaving two
// pixels of face between its ink and the one-pixel border, on the left and
// right as well.
void expectFlatCaptionFits(Win32Form& form, const ControlSpec& c)
{
    const HWND button = form.widget(c.name);
    RECT client{};
    GetClientRect(button, &client);
    const int room = client.right - 2 * 3;
    const std::wstring caption = platform::win32::wideText(form.control(c.name).text());
    const HDC dc = GetDC(button);
    const HGDIOBJ previous = SelectObject(dc, fontOf(button));
    const ui::win32::CaptionLayout layout = ui::win32::layOutCaption(dc, caption, room);
    SIZE whole{};
    GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &whole);
    SelectObject(dc, previous);
    ReleaseDC(button, dc);
    if (linesFor(c) == 1) {
        EXPECT_LE(whole.cx, room) << c.name << ": '" << form.control(c.name).text() << "' is " << whole.cx - room
                                  << " px wider than its " << room << " px";
    } else {
        EXPECT_LE(layout.lines.size(), linesFor(c))
            << c.name << ": '" << form.control(c.name).text() << "' takes " << layout.lines.size()
            << " lines of its " << room << " px, not " << linesFor(c);
    }
    for (const ui::win32::CaptionLine& line : layout.lines) {
        EXPECT_LE(line.width, room) << c.name << ": '" << platform::win32::utf8Text(line.text) << "' is "
                                    << line.width - room << " px wider than its " << room << " px";
    }
    expectGlyphs(form, c, caption);
}

// The system's push button, with the margins it keeps around its caption.
void expectPushCaptionFits(Win32Form& form, const ControlSpec& c)
{
    const std::string& name = c.name;
    const HWND button = form.widget(name);
    RECT client{};
    GetClientRect(button, &client);
    SIZE ideal{};
    ASSERT_TRUE(SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
    const std::string caption = form.control(name).text();
    EXPECT_LE(ideal.cx, client.right) << name << ": '" << caption << "' needs " << ideal.cx - client.right
                                      << " px more than its " << client.right << " px";
    EXPECT_LE(ideal.cy, client.bottom) << name << ": '" << caption << "' needs " << ideal.cy - client.bottom
                                       << " px of height more than its " << client.bottom << " px";
    expectGlyphs(form, c, platform::win32::wideText(caption));
}

class ProgramCaptions : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { speak(GetParam()); }
    void TearDown() override { speak(""); }
};

// The program's two windows in each language: every caption fits its
// control in the font the toolkit realised, as on Linux, and so does what
// the game writes as it is played, each at its longest: the copyright line,
// every question, both verdicts, and counts of seven digits with the scores
// they make. Each letter has its glyph in the face that draws it and in the
// stand-in the program carries for it.
TEST_P(ProgramCaptions, fitTheirControls)
{
    SCOPED_TRACE(languageName(GetParam()));
    Win32Toolkit toolkit;
    std::vector<std::string> messages;
    toolkit.setMessageBoxHook([&](std::string_view text, std::string_view, int) {
        messages.emplace_back(text);
        return ui::kOk;
    });
    ScratchFolder folder;
    writeBytes(folder.file("MultData.txt"), "2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n7,0,0,0\r\n"
                                           "8,0,0,0\r\n9,0,0,0\r\n10,0,0,0\r\n11,0,9999998,-9999998\r\n"
                                           "12,9999998,9999998,0\r\n");
    platform::RandomGenerator random;
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random, [&] { return folder.path().string(); },
                                            [] { return std::string("Trevnik.exe"); }});
    auto& app = static_cast<Win32Form&>(toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(game, {})));
    auto& inst = static_cast<Win32Form&>(toolkit.createForm(screens::instructionsWindowLayout(), {}));
    inst.control("Lbl1").setText(screens::instructionText());

    std::set<std::string> questions;
    for (int i = 0; i < 100000 && questions.size() < 121; ++i) {
        game.chooseTable(2 + i % 11);
        if (questions.insert(app.control("LblQuestion").text()).second)
            expectCaptionFits(app, specOf(screens::mainWindowLayout(), "LblQuestion"));
    }
    EXPECT_EQ(questions.size(), 121u);
    for (const auto& [table, right] : {std::pair{12, true}, std::pair{12, false}, std::pair{11, false}}) {
        game.chooseTable(table);
        app.control("TxtAnswer").setText(std::to_string(game.macros().ExpectedAnswer + (right ? 0 : 1)));
        game.submitAnswer();
        SCOPED_TRACE(right ? "right" : "wrong");
        EXPECT_FALSE(app.control("LblFeedback").text().empty());
        expectCaptionFits(app, specOf(screens::mainWindowLayout(), "LblFeedback"));
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(app.control("LblC12").text(), "9999999");
    EXPECT_EQ(app.control("LblS11").text(), "-9999999");
    EXPECT_FALSE(app.control("LblCopyright").text().empty());

    for (const auto& [form, layout] : {std::pair{&app, &screens::mainWindowLayout()}, std::pair{&inst, &screens::instructionsWindowLayout()}}) {
        for (const ControlSpec& c : layout->controls) {
            if (c.kind == ControlKind::Label)
                expectCaptionFits(*form, c);
            else if (c.kind == ControlKind::Button)
                expectFlatCaptionFits(*form, c);
            else if (c.kind == ControlKind::PushButton)
                expectPushCaptionFits(*form, c);
        }
    }
    // The buttons draw their own: each caption's ink stays clear of the
    // border, on every side.
    ASSERT_TRUE(showInFront(toolkit, app));
    const Capture shot = captureOwnWindow(app.window());
    for (const ControlSpec& c : screens::mainWindowLayout().controls) {
        if (c.kind != ControlKind::Button)
            continue;
        const COLORREF face = ui::win32::nativeColour(*c.back);
        RECT inside = placeOf(app.widget(c.name));
        InflateRect(&inside, -1, -1);
        const Capture button = partOf(shot, inside);
        const std::vector<bool> rows = inkRows(button, face);
        const std::vector<bool> columns = inkColumns(button, face);
        // Two rows and columns of face at least between the border and the
        // caption (the focus rectangle, if any, is 3 pixels in).
        for (std::size_t at = 0; at < 2; ++at) {
            const std::string caption = " of '" + app.control(c.name).text() + "'";
            EXPECT_FALSE(rows[at]) << c.name << ": ink in row " << at << " from the top" << caption;
            EXPECT_FALSE(rows[rows.size() - 1 - at]) << c.name << ": ink in row " << at << " from the bottom" << caption;
            EXPECT_FALSE(columns[at]) << c.name << ": ink in column " << at << " from the left" << caption;
            EXPECT_FALSE(columns[columns.size() - 1 - at])
                << c.name << ": ink in column " << at << " from the right" << caption;
        }
        // Inside the focus rectangle.
        InflateRect(&inside, -3, -3);
        const std::vector<bool> text = inkRows(partOf(shot, inside), face);
        int lines = text.front() ? 1 : 0;
        for (std::size_t y = 1; y < text.size(); ++y)
            lines += text[y] && !text[y - 1] ? 1 : 0;
        EXPECT_GE(lines, 1) << c.name << " shows no caption";
        EXPECT_LE(std::size_t(lines), linesFor(c)) << c.name << " shows '" << app.control(c.name).text() << "' on "
                                                   << lines << " lines";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProgramCaptions, ::testing::ValuesIn(shippedLanguages(true)),
                         [](const ::testing::TestParamInfo<std::string>& language) { return languageName(language.param); });

// The children that asked the form for their colours, which each does when
// it paints itself.
LRESULT CALLBACK notePainting(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR seen)
{
    // Both messages carry the child's window in lParam. They are passed on afterwards, so the form
    // still answers with its colours and the painting is the same as without this subclass.
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN)
        reinterpret_cast<std::set<HWND>*>(seen)->insert(reinterpret_cast<HWND>(lParam));
    return DefSubclassProc(window, message, wParam, lParam);
}

// A form draws its first frame itself, before most of its controls have
// windows; the windows then take over those pixels without painting. So
// what the form drew must be what each window draws, pixel for pixel, and
// no window of a kind the form draws may have painted at the first show.
void expectFirstFrameAsTheControlsDrawIt(const ui::FormLayout& layout,
                                         const std::function<void(ui::Form&)>& fill = {})
{
    SCOPED_TRACE(layout.name);
    // A toolkit and form of its own for each call, since a first show can be observed once per
    // form.
    Win32Toolkit toolkit;
    auto& form = static_cast<Win32Form&>(toolkit.createForm(layout, {}));
    // Runs before the form is shown, so that the captions belong to the first frame and are not a
    // later change.
    if (fill)
        fill(form);
    std::set<HWND> painted;
    // Has to be in place before the show, as it can only note the painting that happens from then
    // on.
    ASSERT_TRUE(SetWindowSubclass(form.window(), notePainting, 1, reinterpret_cast<DWORD_PTR>(&painted)));
    ASSERT_TRUE(showInFront(toolkit, form));
    toolkit.processPending();
    const Capture first = captureOwnWindow(form.window());
    // Removed after the capture, which would still have made a control with an invalid area paint
    // and be noted, and before the full redraw below, in which painting is expected.
    RemoveWindowSubclass(form.window(), notePainting, 1);
    for (const ControlSpec& c : layout.controls) {
        // The focused control draws its focus when it takes it, over what the
        // form drew; the push button and a text box with text are the
        // system's own from the start.
        const bool own = c.kind == ControlKind::PushButton ||
                         (c.kind == ControlKind::TextBox && !form.control(c.name).text().empty());
        // The focused control is left out here but still takes part in the pixel comparison.
        if (!own && form.widget(c.name) != GetFocus()) {
            EXPECT_FALSE(painted.count(form.widget(c.name))) << c.name << " painted itself at the first show";
        }
    }

    // Makes the form and its controls paint again by themselves. The capture that follows is the
    // reference for the first frame.
    RedrawWindow(form.window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Capture own = captureOwnWindow(form.window());
    // The loops below index both captures with the same coordinates, so the sizes must agree
    // before they start.
    ASSERT_EQ(first.width, own.width);
    ASSERT_EQ(first.height, own.height);
    // Collecting by control yields one message for each control that is wrong, instead of one for
    // each pixel.
    std::map<std::string, int> differing;  // pixels, by the topmost control under them
    for (int y = 0; y < own.height; ++y) {
        for (int x = 0; x < own.width; ++x) {
            if (colourAt(first, x, y) == colourAt(own, x, y))
                continue;
            std::string where = "the form";
            const POINT at{x, y};
            // Skips hidden children and returns the form itself where no child lies under the
            // point; such pixels keep the name "the form". The ID is added because several
            // controls can have the same text or none.
            if (const HWND child = ChildWindowFromPointEx(form.window(), at, CWP_SKIPINVISIBLE);
                child && child != form.window())
                where = windowText(child) + " (" + std::to_string(GetDlgCtrlID(child)) + ")";
            ++differing[where];
        }
    }
    for (const auto& [where, count] : differing)
        ADD_FAILURE() << count << " pixels of " << where << " differ from the first frame";
}

TEST(FirstFrame, isWhatTheControlsThenDrawThemselves)
{
    expectFirstFrameAsTheControlsDrawIt(sampleLayout());
    // A text box given text before the first show draws itself.
    expectFirstFrameAsTheControlsDrawIt(sampleLayout(),
                                        [](ui::Form& sample) { sample.control("TxtBox").setText("42"); });
    // The score table's labels and lines stack over each other.
    expectFirstFrameAsTheControlsDrawIt(screens::mainWindowLayout(), [](ui::Form& app) {
        app.control("LblCopyright").setText(std::string("\xC2\xA9 ") + settings::kCopyrightHolder);
        app.control("LblQuestion").setText("What is 12 * 12");
        app.control("LblFeedback").setText("That is correct. Well done!");
        for (int n = 2; n <= 12; ++n) {
            for (const char* column : {"LblC", "LblI", "LblS"})
                app.control(column + std::to_string(n)).setText("-999");
        }
    });
    expectFirstFrameAsTheControlsDrawIt(screens::instructionsWindowLayout(), [](ui::Form& inst) {
        inst.control("Lbl1").setText(screens::instructionText());
    });
}

}  // namespace
}  // namespace trevnik::testing
