#include "ui/win32/Win32Painting.h"

#include "ui/Faces.h"
#include "ui/win32/Handles.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Dpi.h"
#include "ui/win32/Win32Resources.h"

#include <algorithm>
#include <optional>

#include <uxtheme.h>
#include <vssym32.h>

namespace trevnik::ui::win32 {

namespace {

// The underline that the font selected into the DC would give the text as
// DrawTextW lays it out at the top of `box`: the face's underline metrics
// below the baseline, under the text's whole advance. None for a text of
// more lines than one.
std::optional<RECT> underlineOf(HDC dc, const RECT& box, const std::wstring& text, UINT format)
{
    TEXTMETRICW metrics{};
    OUTLINETEXTMETRICW outline{};
    outline.otmSize = sizeof outline;
    if (!GetTextMetricsW(dc, &metrics) || !GetOutlineTextMetricsW(dc, sizeof outline, &outline))
        return std::nullopt;
    RECT measured = box;
    DrawTextW(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
    if (measured.bottom - measured.top > metrics.tmHeight)
        return std::nullopt;
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    LONG left = box.left;
    if (format & DT_RIGHT)
        left = box.right - extent.cx;
    else if (format & DT_CENTER)
        left = box.left + (box.right - box.left - extent.cx) / 2;
    const LONG thickness = std::max<LONG>(1, LONG(outline.otmsUnderscoreSize));
    const LONG top = box.top + metrics.tmAscent - outline.otmsUnderscorePosition - thickness / 2;
    return RECT{left, top, left + extent.cx, top + thickness};
}

COLORREF darker(COLORREF colour)
{
    const auto shade = [](int channel) { return channel * 100 / ui::kPressedFaceDarkness; };
    return RGB(shade(GetRValue(colour)), shade(GetGValue(colour)), shade(GetBValue(colour)));
}

// The line height and the first baseline of the font selected into the DC.
void lineSpacing(HDC dc, CaptionLayout& layout)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    layout.lineHeight = int(metrics.tmHeight);
    layout.ascent = int(metrics.tmAscent);
    OUTLINETEXTMETRICW outline{};
    outline.otmSize = sizeof outline;
    // A font that asks for its typographic line spacing gets it, as from
    // DirectWrite and on Linux; GDI's own spacing of the rounded face is a fifth
    // more, and "Create a desktop shortcut" would not fit its two lines.
    constexpr UINT kUseTypoMetrics = 0x80;
    if (GetOutlineTextMetricsW(dc, sizeof outline, &outline) && (outline.otmfsSelection & kUseTypoMetrics)) {
        layout.lineHeight = outline.otmAscent - outline.otmDescent + int(outline.otmLineGap);
        layout.ascent = outline.otmAscent;
    }
}

int extent(HDC dc, std::wstring_view text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
    return int(size.cx);
}

// Words go on a line while they fit; a word too long for any line has one of
// its own.
void breakParagraph(HDC dc, std::wstring_view paragraph, int width, std::vector<CaptionLine>& lines)
{
    CaptionLine line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
        std::size_t blank = paragraph.find(L' ', at);
        if (blank == std::wstring_view::npos)
            blank = paragraph.size();
        const std::wstring_view word = paragraph.substr(at, blank - at);
        const std::wstring joined = line.text.empty() ? std::wstring(word) : line.text + L' ' + std::wstring(word);
        if (!line.text.empty() && extent(dc, joined) > width) {
            line.width = extent(dc, line.text);
            lines.push_back(line);
            line.text = std::wstring(word);
        } else {
            line.text = joined;
        }
        at = blank + 1;
    }
    line.width = extent(dc, line.text);
    lines.push_back(line);
}

}  // namespace

CaptionLayout layOutCaption(HDC dc, std::wstring_view text, int width)
{
    CaptionLayout layout;
    lineSpacing(dc, layout);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos)
            end = text.size();
        breakParagraph(dc, text.substr(start, end - start), width, layout.lines);
        if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n')
            ++end;
        start = end + 1;
    }
    return layout;
}

EditTheme::~EditTheme()
{
    if (m_theme)
        m_close(m_theme);
    if (m_library)
        FreeLibrary(m_library);
}

void EditTheme::open(HWND window)
{
    m_opened = true;
    // Loaded here for the first frame: the common controls, which use it too,
    // are loaded only with the first of their windows, after that frame.
    m_library = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m_library)
        return;
    HTHEME(WINAPI * openTheme)(HWND, LPCWSTR) = nullptr;
    lookUp(m_library, "OpenThemeData", openTheme);
    lookUp(m_library, "CloseThemeData", m_close);
    lookUp(m_library, "DrawThemeBackground", m_drawBackground);
    if (openTheme && m_close && m_drawBackground)
        m_theme = openTheme(window, L"Edit");
}

bool EditTheme::drawFrame(HWND window, HDC dc, const RECT& frame)
{
    if (!m_opened)
        open(window);
    return m_theme && SUCCEEDED(m_drawBackground(m_theme, dc, EP_EDITTEXT, ETS_NORMAL, &frame, nullptr));
}

void Win32Control::drawOnForm(HDC dc, bool focused, EditTheme& editTheme) const
{
    const RECT at = place();
    const RECT client{0, 0, at.right - at.left, at.bottom - at.top};
    const int saved = SaveDC(dc);
    // The control's own origin and bounds, as in the DC its window paints in.
    OffsetViewportOrgEx(dc, at.left, at.top, nullptr);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    switch (kind()) {
    case ui::ControlKind::Label:
    case ui::ControlKind::Line:
        drawLabel(dc, client);
        break;
    case ui::ControlKind::Button:
    case ui::ControlKind::Picture: {
        DRAWITEMSTRUCT item{};
        item.CtlType = kind() == ui::ControlKind::Button ? ODT_BUTTON : ODT_STATIC;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = focused ? ODS_FOCUS : 0;
        item.hDC = dc;
        item.rcItem = client;
        draw(item);
        break;
    }
    case ui::ControlKind::TextBox:
        drawTextBox(dc, client, editTheme);
        break;
    case ui::ControlKind::PushButton:
        break;
    }
    RestoreDC(dc, saved);
}

void Win32Control::draw(const DRAWITEMSTRUCT& item) const
{
    if (kind() == ui::ControlKind::Button)
        drawFlatButton(item);
    else if (kind() == ui::ControlKind::Picture)
        drawPicture(item);
    else if (isOwnerDrawnLabel())
        drawLabel(item.hDC, item.rcItem);
}

// What a STATIC of the control's style draws in its WM_PAINT, with the
// colours that the form's WM_CTLCOLORSTATIC gives it; a line is a STATIC
// without text.
void Win32Control::drawLabel(HDC dc, const RECT& client) const
{
    SetTextColor(dc, foreColour());
    SetBkColor(dc, backColour());
    FillRect(dc, &client, m_resources.brush(backColour()));
    if (m_shownCaption.empty() || !m_font)
        return;
    UINT format = DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX;
    switch (m_spec.alignment) {
    case ui::Alignment::Right:
        format |= DT_RIGHT;
        break;
    case ui::Alignment::Centre:
        format |= DT_CENTER;
        break;
    case ui::Alignment::Left:
        format |= DT_LEFT;
        break;
    }
    const SelectGuard font(dc, m_font);
    const std::optional<RECT> underline =
        drawsOwnUnderline() ? underlineOf(dc, client, m_shownCaption, format) : std::nullopt;
    // A caption of more lines is drawn in the underlined font itself.
    const bool fontUnderlines = drawsOwnUnderline() && !underline;
    const SelectGuard underlined(dc, fontUnderlines ? m_resources.font(*m_spec.font, m_dpi) : m_font);
    RECT box = client;
    DrawTextW(dc, m_shownCaption.c_str(), -1, &box, format);
    if (underline)
        FillRect(dc, &*underline, m_resources.brush(foreColour()));
}

// What an empty EDIT of the control's style draws without the focus: its
// client edge, themed or sunken, then its client area in the brush that the
// form's WM_CTLCOLOREDIT gives it.
void Win32Control::drawTextBox(HDC dc, const RECT& frame, EditTheme& editTheme) const
{
    if (!editTheme.drawFrame(WindowFromDC(dc), dc, frame)) {
        RECT edge = frame;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    const int edgeX = systemMetric(SM_CXEDGE, m_dpi);
    const int edgeY = systemMetric(SM_CYEDGE, m_dpi);
    const RECT client{frame.left + edgeX, frame.top + edgeY, frame.right - edgeX, frame.bottom - edgeY};
    FillRect(dc, &client, m_resources.brush(backColour()));
}

void Win32Control::drawFlatButton(const DRAWITEMSTRUCT& item) const
{
    const HDC dc = item.hDC;
    const RECT frame = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF face = pressed ? darker(backColour()) : backColour();
    FillRect(dc, &frame, m_resources.brush(face));
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DDKSHADOW));
    drawFlatCaption(dc, frame, pressed);
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = frame;
        InflateRect(&focus, -3, -3);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus);
    }
}

// Centred from top to bottom as well, over as many lines as it takes; one
// pixel down and to the right while the button is pressed.
void Win32Control::drawFlatCaption(HDC dc, const RECT& frame, bool pressed) const
{
    const SelectGuard font(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, foreColour());
    const int margin = MulDiv(4, int(m_dpi), int(kDefaultDpi));
    const int left = frame.left + margin;
    const int width = frame.right - margin - left;
    const CaptionLayout caption = layOutCaption(dc, m_shownCaption, width);
    int baseline = frame.top + (frame.bottom - frame.top - caption.lineHeight * int(caption.lines.size())) / 2 +
                   caption.ascent;
    const int shift = pressed ? 1 : 0;
    const UINT align = SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    for (const CaptionLine& line : caption.lines) {
        int x = left;
        if (m_spec.alignment == ui::Alignment::Centre)
            x += (width - line.width) / 2;
        else if (m_spec.alignment == ui::Alignment::Right)
            x += width - line.width;
        ExtTextOutW(dc, x + shift, baseline + shift, 0, nullptr, line.text.c_str(), UINT(line.text.size()), nullptr);
        baseline += caption.lineHeight;
    }
    SetTextAlign(dc, align);
}

void Win32Control::drawPicture(const DRAWITEMSTRUCT& item) const
{
    const HDC dc = item.hDC;
    // The picture scales with the layout: at 96 DPI one pixel of it is one
    // pixel on screen.
    const int width = m_picture ? MulDiv(m_picture->width(), int(m_dpi), int(kDefaultDpi)) : 0;
    const int height = m_picture ? MulDiv(m_picture->height(), int(m_dpi), int(kDefaultDpi)) : 0;
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, item.rcItem.left, item.rcItem.top, item.rcItem.left + width, item.rcItem.top + height);
    FillRect(dc, &item.rcItem, m_resources.brush(backColour()));
    RestoreDC(dc, saved);
    if (width == 0 || height == 0)
        return;
    SetStretchBltMode(dc, m_dpi == kDefaultDpi ? COLORONCOLOR : HALFTONE);
    // Halftoning's pattern starts at the picture's corner, on the form too.
    POINT corner{item.rcItem.left, item.rcItem.top};
    LPtoDP(dc, &corner, 1);
    SetBrushOrgEx(dc, corner.x, corner.y, nullptr);
    StretchDIBits(dc, item.rcItem.left, item.rcItem.top, width, height, 0, 0, m_picture->width(),
                  m_picture->height(), m_picture->pixels, m_picture->info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace trevnik::ui::win32
