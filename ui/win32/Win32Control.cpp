#include "ui/win32/Win32Control.h"

#include "ui/Captions.h"
#include "ui/ControlRules.h"
#include "ui/Metrics.h"
#include "platform/win32/WideText.h"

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

// A label in an underlined font draws the underline itself, over the plain
// font that its size's other labels use anyway: under Wine each underlined
// font is its face opened once more, with a copy of its tables.
bool underlinesItself(const ui::ControlSpec& spec)
{
    return spec.kind == ui::ControlKind::Label && spec.font && spec.font->underline;
}

bool ownerDrawnLabel(const ui::ControlSpec& spec)
{
    return saysOtherThanItShows(spec) || underlinesItself(spec);
}

ChildClass childClass(const ui::ControlSpec& spec)
{
    // Siblings clip each other, so that a line stays above the label it
    // crosses.
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    switch (spec.kind) {
    case ui::ControlKind::Label:
        if (ownerDrawnLabel(spec))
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

// Only a label breaks lines and keeps its trailing blanks.
std::wstring shownTextOf(ui::ControlKind kind, std::string_view caption)
{
    return kind == ui::ControlKind::Label ? shownCaption(caption) : platform::win32::wideText(caption);
}

}  // namespace

std::wstring shownCaption(std::string_view caption)
{
    return platform::win32::wideText(ui::shownCaption(caption, "\r\n"));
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
    m_shownCaption = shownTextOf(spec.kind, m_caption);
    updateWindowText();
    chooseFont();
}

bool Win32Control::drawsOwnCaption() const
{
    return saysOtherThanItShows(m_spec);
}

bool Win32Control::drawsOwnUnderline() const
{
    return underlinesItself(m_spec);
}

bool Win32Control::isOwnerDrawnLabel() const
{
    return ownerDrawnLabel(m_spec);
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

void Win32Control::makeWindow(HWND parent, int id, bool drawn)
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
        // Subclassed as a window procedure, not with the common controls'
        // SetWindowSubclass: importing those would load them at every start
        // before the program's own window exists, which leaves the process
        // with more memory than loading them with their first window does.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_editProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(textBoxProcedure)));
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
    m_shownCaption = shownTextOf(kind(), text);
    updateWindowText();
    if (!m_window)
        return;
    SetWindowTextW(m_window, m_windowText.c_str());
    if (kind() == ui::ControlKind::Button || isOwnerDrawnLabel())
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
    if (drawsOwnUnderline()) {
        ui::Font plain = *m_spec.font;
        plain.underline = false;
        m_font = m_resources.font(plain, m_dpi);
        return;
    }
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

LRESULT CALLBACK Win32Control::textBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Win32Control*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const WNDPROC edit = self->m_editProcedure;
    switch (message) {
    case WM_CHAR:
        return self->typed(wParam, lParam);
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
    }
    return CallWindowProcW(edit, window, message, wParam, lParam);
}

LRESULT Win32Control::typed(WPARAM character, LPARAM lParam)
{
    const HWND window = m_window;
    const WNDPROC edit = m_editProcedure;
    int keyAscii = int(character);
    if (onKeyPress)
        onKeyPress(keyAscii);
    // The handler may have unloaded the form, and the box with it.
    if (!IsWindow(window))
        return 0;
    // A single-line box has no use for Enter or Escape but to beep.
    if (keyAscii == 0 || keyAscii == '\r' || keyAscii == 27)
        return 0;
    return CallWindowProcW(edit, window, WM_CHAR, WPARAM(keyAscii), lParam);
}

}  // namespace trevnik::ui::win32
