#include "ui/win32/Win32Control.h"

#include "ui/Captions.h"
#include "ui/ControlRules.h"
#include "ui/Faces.h"

#include <commctrl.h>

#include <stdexcept>

namespace trevnik::ui::win32 {

namespace {

ui::Colour systemColour(int index)
{
    return ui::Colour{0x80000000u | std::uint32_t(index)};
}

ui::Colour defaultBack(ui::ControlKind kind, ui::Colour formBack)
{
    switch (kind) {
    case ui::ControlKind::Button:
        return systemColour(COLOR_BTNFACE);
    case ui::ControlKind::TextBox:
        return systemColour(COLOR_WINDOW);
    case ui::ControlKind::Line:
        return systemColour(COLOR_WINDOWTEXT);
    case ui::ControlKind::Label:
    case ui::ControlKind::PushButton:  // the corners around a themed face
    case ui::ControlKind::Picture:
        break;
    }
    return formBack;
}

ui::Colour defaultFore(ui::ControlKind kind)
{
    return systemColour(kind == ui::ControlKind::TextBox ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
}

DWORD labelAlignment(ui::Alignment alignment)
{
    switch (alignment) {
    case ui::Alignment::Right:
        return SS_RIGHT;
    case ui::Alignment::Centre:
        return SS_CENTER;
    case ui::Alignment::Left:
        break;
    }
    return SS_LEFT;
}

DWORD textBoxAlignment(ui::Alignment alignment)
{
    switch (alignment) {
    case ui::Alignment::Right:
        return ES_RIGHT;
    case ui::Alignment::Centre:
        return ES_CENTER;
    case ui::Alignment::Left:
        break;
    }
    return ES_LEFT;
}

struct ChildClass {
    const wchar_t* name;
    DWORD style;
    DWORD exStyle = 0;
};

// A label whose window text differs from its caption: a status message,
// which holds what was announced, or a caption said otherwise than written.
bool saysOtherThanItShows(const ui::ControlSpec& spec)
{
    return spec.kind == ui::ControlKind::Label && (spec.accessible.status || !spec.accessible.spoken.empty());
}

ChildClass childClass(const ui::ControlSpec& spec)
{
    // Siblings clip each other, so that a line stays above the label it
    // crosses, as on Linux.
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    switch (spec.kind) {
    case ui::ControlKind::Label:
        if (saysOtherThanItShows(spec))
            return {L"STATIC", child | SS_OWNERDRAW | SS_NOTIFY};
        return {L"STATIC", child | SS_NOPREFIX | SS_NOTIFY | labelAlignment(spec.alignment)};
    case ui::ControlKind::Button:
        return {L"BUTTON", child | WS_TABSTOP | BS_OWNERDRAW};
    case ui::ControlKind::PushButton:
        return {L"BUTTON", child | WS_TABSTOP | BS_PUSHBUTTON};
    case ui::ControlKind::TextBox:
        return {L"EDIT", child | WS_TABSTOP | ES_AUTOHSCROLL | textBoxAlignment(spec.alignment), WS_EX_CLIENTEDGE};
    case ui::ControlKind::Picture:
        return {L"STATIC", child | SS_OWNERDRAW | SS_NOTIFY};
    case ui::ControlKind::Line:
        break;
    }
    return {L"STATIC", child};
}

RECT pixelRect(const ui::ControlSpec& spec, UINT dpi)
{
    const int left = ui::pixelsFromTwips(spec.rect.left, int(dpi));
    const int top = ui::pixelsFromTwips(spec.rect.top, int(dpi));
    const int width = ui::pixelsFromTwips(spec.rect.width, int(dpi));
    const int height = spec.kind == ui::ControlKind::Line ? 1 : ui::pixelsFromTwips(spec.rect.height, int(dpi));
    return {left, top, left + width, top + height};
}

COLORREF darker(COLORREF colour)
{
    const auto shade = [](int channel) { return channel * 100 / ui::kPressedFaceDarkness; };
    return RGB(shade(GetRValue(colour)), shade(GetGValue(colour)), shade(GetBValue(colour)));
}

}  // namespace

std::wstring labelText(std::string_view caption)
{
    return platform::win32::wideText(ui::shownCaption(caption, "\r\n"));
}

CaptionLayout layOutCaption(HDC dc, std::wstring_view text, int width)
{
    CaptionLayout layout;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    layout.lineHeight = int(metrics.tmHeight);
    layout.ascent = int(metrics.tmAscent);
    OUTLINETEXTMETRICW outline{};
    outline.otmSize = sizeof outline;
    // A font that asks for its typographic line spacing gets it, as from
    // DirectWrite and on Linux; GDI's own spacing of Quicksand is a fifth
    // more, and "Create a desktop shortcut" would not fit its two lines.
    constexpr UINT kUseTypoMetrics = 0x80;
    if (GetOutlineTextMetricsW(dc, sizeof outline, &outline) && (outline.otmfsSelection & kUseTypoMetrics)) {
        layout.lineHeight = outline.otmAscent - outline.otmDescent + int(outline.otmLineGap);
        layout.ascent = outline.otmAscent;
    }
    const auto extent = [dc](std::wstring_view part) {
        SIZE size{};
        GetTextExtentPoint32W(dc, part.data(), int(part.size()), &size);
        return int(size.cx);
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos)
            end = text.size();
        const std::wstring_view paragraph = text.substr(start, end - start);
        CaptionLine line;
        std::size_t at = 0;
        // Words go on a line while they fit; a word too long for any line
        // has one of its own.
        while (at <= paragraph.size()) {
            std::size_t blank = paragraph.find(L' ', at);
            if (blank == std::wstring_view::npos)
                blank = paragraph.size();
            const std::wstring_view word = paragraph.substr(at, blank - at);
            const std::wstring joined = line.text.empty() ? std::wstring(word) : line.text + L' ' + std::wstring(word);
            if (!line.text.empty() && extent(joined) > width) {
                line.width = extent(line.text);
                layout.lines.push_back(line);
                line.text = std::wstring(word);
            } else {
                line.text = joined;
            }
            at = blank + 1;
        }
        line.width = extent(line.text);
        layout.lines.push_back(line);
        if (end < text.size() && text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n')
            ++end;
        start = end + 1;
    }
    return layout;
}

Win32Control::Win32Control(const ui::ControlSpec& spec, ui::Colour formBack, ToolkitResources& resources, UINT dpi)
    : m_spec(spec),
      m_resources(resources),
      m_fore(spec.fore.value_or(defaultFore(spec.kind))),
      m_back(spec.back.value_or(defaultBack(spec.kind, formBack))),
      m_dpi(dpi),
      m_caption(spec.caption)
{
    if (spec.kind == ui::ControlKind::Picture)
        m_picture = &resources.picture(spec.picture, nativeColour(m_back));
    m_shownCaption = spec.kind == ui::ControlKind::Label ? labelText(m_caption) : platform::win32::wideText(m_caption);
    updateWindowText();
    chooseFont();
}

bool Win32Control::drawsOwnCaption() const
{
    return saysOtherThanItShows(m_spec);
}

void Win32Control::updateWindowText()
{
    // A picture's window text is its accessible name.
    if (kind() == ui::ControlKind::Picture)
        m_windowText = platform::win32::wideText(m_spec.accessible.name);
    else if (drawsOwnCaption())
        m_windowText = platform::win32::wideText(ui::spokenText(m_spec.accessible, m_caption));
    else
        m_windowText = m_shownCaption;
}

void Win32Control::createWindow(HWND parent, int id, bool drawn)
{
    const ChildClass type = childClass(m_spec);
    const RECT at = place();
    const DWORD style = drawn ? type.style & ~WS_VISIBLE : type.style;
    m_window = CreateWindowExW(type.exStyle, type.name, m_windowText.c_str(), style, at.left, at.top,
                               at.right - at.left, at.bottom - at.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!m_window)
        throw std::runtime_error("The control " + m_spec.name + " could not be created (error " +
                                 std::to_string(GetLastError()) + ")");
    if (kind() == ui::ControlKind::TextBox) {
        SendMessageW(m_window, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
        SetWindowSubclass(m_window, textBoxProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    if (m_font)
        SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    // Visible by its style alone, as WM_SETREDRAW makes a window visible:
    // nothing is erased or painted over what the form drew.
    if (drawn)
        SetWindowLongPtrW(m_window, GWL_STYLE, GetWindowLongPtrW(m_window, GWL_STYLE) | WS_VISIBLE);
}

bool Win32Control::takesFocus() const
{
    return ui::takesFocus(kind());
}

bool Win32Control::canPaintOnForm() const
{
    return ui::formDrawsUntilMade(kind(), m_caption);
}

std::string Win32Control::text() const
{
    if (kind() != ui::ControlKind::TextBox || !m_window)
        return m_caption;
    std::wstring text(std::size_t(GetWindowTextLengthW(m_window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(m_window, text.data(), int(text.size()))));
    return platform::win32::utf8Text(text);
}

void Win32Control::setText(std::string_view text)
{
    m_caption = std::string(text);
    m_shownCaption = kind() == ui::ControlKind::Label ? labelText(text) : platform::win32::wideText(text);
    updateWindowText();
    if (!m_window)
        return;
    SetWindowTextW(m_window, m_windowText.c_str());
    if (kind() == ui::ControlKind::Button || drawsOwnCaption())
        InvalidateRect(m_window, nullptr, FALSE);
}

void Win32Control::announce(std::string_view spoken)
{
    if (!m_spec.accessible.status)
        return;
    // The caption on the screen stays; the text a screen reader reads out
    // becomes what is to be said.
    m_windowText = platform::win32::wideText(spoken);
    if (!m_window)
        return;
    SetWindowTextW(m_window, m_windowText.c_str());
    if (onAnnounced)
        onAnnounced(m_window);
}

void Win32Control::setForeColour(ui::Colour colour)
{
    m_fore = colour;
    if (m_window)
        InvalidateRect(m_window, nullptr, TRUE);
}

void Win32Control::setFocus()
{
    // A hidden window takes its first focus when it is shown.
    if (m_window && IsWindowVisible(m_window))
        SetFocus(m_window);
}

void Win32Control::layOut(UINT dpi)
{
    m_dpi = dpi;
    chooseFont();
    if (!m_window)
        return;
    const RECT at = place();
    SetWindowPos(m_window, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_font)
        SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
}

RECT Win32Control::place() const
{
    return pixelRect(m_spec, m_dpi);
}

void Win32Control::chooseFont()
{
    switch (kind()) {
    case ui::ControlKind::Label:
    case ui::ControlKind::Button:
    case ui::ControlKind::TextBox:
        m_font = m_spec.font ? m_resources.font(*m_spec.font, m_dpi) : m_resources.defaultFont(m_dpi);
        break;
    case ui::ControlKind::PushButton:
        m_font = m_resources.defaultFont(m_dpi);
        break;
    case ui::ControlKind::Picture:
    case ui::ControlKind::Line:
        m_font = nullptr;
        break;
    }
}

void Win32Control::paintOnForm(HDC dc, bool focused) const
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
        paintLabel(dc, client);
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
        paintTextBox(dc, client);
        break;
    case ui::ControlKind::PushButton:
        break;
    }
    RestoreDC(dc, saved);
}

void Win32Control::paintLabel(HDC dc, const RECT& client) const
{
    // What a STATIC of childClass()'s style draws in its WM_PAINT, with the
    // colours that the form's WM_CTLCOLORSTATIC gives it; a line is a
    // STATIC without text.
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
    RECT box = client;
    DrawTextW(dc, m_shownCaption.c_str(), -1, &box, format);
}

void Win32Control::paintTextBox(HDC dc, const RECT& frame) const
{
    // What an empty EDIT of childClass()'s style draws without the focus: its
    // client edge, themed or sunken, then its client area in the brush that
    // the form's WM_CTLCOLOREDIT gives it.
    if (!m_resources.drawEditFrame(WindowFromDC(dc), dc, frame)) {
        RECT edge = frame;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
    const int edgeX = systemMetric(SM_CXEDGE, m_dpi);
    const int edgeY = systemMetric(SM_CYEDGE, m_dpi);
    const RECT client{frame.left + edgeX, frame.top + edgeY, frame.right - edgeX, frame.bottom - edgeY};
    FillRect(dc, &client, m_resources.brush(backColour()));
}

void Win32Control::draw(const DRAWITEMSTRUCT& item) const
{
    if (kind() == ui::ControlKind::Button)
        drawFlatButton(item);
    else if (kind() == ui::ControlKind::Picture)
        drawPicture(item);
    else if (drawsOwnCaption())
        paintLabel(item.hDC, item.rcItem);
}

void Win32Control::drawFlatButton(const DRAWITEMSTRUCT& item) const
{
    const HDC dc = item.hDC;
    const RECT frame = item.rcItem;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF face = pressed ? darker(backColour()) : backColour();
    FillRect(dc, &frame, m_resources.brush(face));
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DDKSHADOW));

    const SelectGuard font(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, foreColour());
    const int margin = MulDiv(4, int(m_dpi), int(kDefaultDpi));
    const int left = frame.left + margin;
    const int width = frame.right - margin - left;
    const CaptionLayout caption = layOutCaption(dc, m_shownCaption, width);
    // Centred from top to bottom as well, over as many lines as it takes.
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

    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = frame;
        InflateRect(&focus, -3, -3);
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &focus);
    }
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
                  m_picture->height(), m_picture->pixels, &m_picture->info, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK Win32Control::textBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                UINT_PTR id, DWORD_PTR self)
{
    switch (message) {
    case WM_CHAR:
        return reinterpret_cast<Win32Control*>(self)->typed(wParam, lParam);
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, textBoxProcedure, id);
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT Win32Control::typed(WPARAM character, LPARAM lParam)
{
    const HWND window = m_window;
    int keyAscii = int(character);
    if (onKeyPress)
        onKeyPress(keyAscii);
    // The handler may have unloaded the form, and the box with it.
    if (!IsWindow(window))
        return 0;
    // A single-line box has no use for Enter or Escape but to beep.
    if (keyAscii == 0 || keyAscii == '\r' || keyAscii == 27)
        return 0;
    return DefSubclassProc(window, WM_CHAR, WPARAM(keyAscii), lParam);
}

}  // namespace trevnik::ui::win32
