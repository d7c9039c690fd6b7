#pragma once
// A control of a form: one of the system's own child windows (STATIC, BUTTON,
// EDIT), so that screen readers read its caption and follow the focus. Keeps
// its caption, colours and font, makes its own window, and reports the text
// box's keys before the box acts on them. Clicks reach it through its form.
//
// The window may be made after the form first shows: until then the control
// keeps its caption and colours, and the form draws it exactly as its window
// will (see drawOnForm), so that the first frame needs next to no child
// windows.

#include "ui/Toolkit.h"
#include "ui/win32/Win32Dpi.h"
#include "ui/win32/Win32Resources.h"

#include <functional>
#include <string>
#include <string_view>

namespace trevnik::ui::win32 {

class EditTheme;

// A caption as a label shows it: a lone CR, a lone LF or CR LF breaks the
// line, and trailing blanks keep their width where the text is aligned right.
std::wstring shownCaption(std::string_view caption);

class Win32Control final : public ui::Control {
public:
    // The control at the DPI, with no window yet; `formBack` shows through
    // where the layout gives the control no back colour.
    Win32Control(const ui::ControlSpec& spec, ui::Colour formBack, ToolkitResources& resources, UINT dpi);
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    std::string text() const override;
    void setText(std::string_view text) override;
    void setForeColour(ui::Colour colour) override;
    void setFocus() override;
    void announce(std::string_view spoken) override;

    const std::string& name() const { return m_spec.name; }
    ui::ControlKind kind() const { return m_spec.kind; }
    int tabIndex() const { return m_spec.tabIndex; }
    bool takesFocus() const;
    bool hasCustomPointer() const { return m_spec.pointer == ui::Pointer::Custom; }
    bool isLine() const { return kind() == ui::ControlKind::Line; }
    const ui::AccessibleSpec& accessible() const { return m_spec.accessible; }
    // Makes the child window with the caption, font and place it has now.
    // `drawn`: the form has drawn it already, so the window shows at once,
    // with those pixels, and needs no paint.
    void makeWindow(HWND parent, int id, bool drawn = false);
    // The child window, the parent window's to destroy with itself; null
    // until it is made.
    HWND window() const { return m_window; }
    // Places the window and gives it its font for the DPI.
    void layOut(UINT dpi);
    HFONT font() const { return m_font; }
    COLORREF foreColour() const { return nativeColour(m_fore); }
    COLORREF backColour() const { return nativeColour(m_back); }

    // Draws the control, which has no window yet, into the form's DC at its
    // place, as its window will draw itself, focused or not
    // (Win32Painting.cpp).
    void drawOnForm(HDC dc, bool focused, EditTheme& editTheme) const;
    // WM_DRAWITEM of the owner-drawn kinds: flat buttons, pictures and the
    // labels that draw their own caption (Win32Painting.cpp).
    void draw(const DRAWITEMSTRUCT& item) const;

    // Set by the form; each runs the program's handler through the toolkit.
    std::function<void()> onClick;
    std::function<void(int& keyAscii)> onKeyPress;
    // Set by the form: the window's text is now what a screen reader should
    // say at once.
    std::function<void(HWND window)> onAnnounced;

private:
    RECT place() const;
    // A label whose window text, which screen readers read, is not what it
    // shows: it draws its caption itself.
    bool drawsOwnCaption() const;
    // A label in an underlined font: its window has the plain font, and it
    // draws the underline as the font would.
    bool drawsOwnUnderline() const;
    // Either of those: a label that paints itself in WM_DRAWITEM.
    bool isOwnerDrawnLabel() const;
    void updateWindowText();
    static LRESULT CALLBACK textBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT typed(WPARAM character, LPARAM lParam);
    void chooseFont();
    void drawLabel(HDC dc, const RECT& client) const;
    void drawTextBox(HDC dc, const RECT& frame, EditTheme& editTheme) const;
    void drawFlatButton(const DRAWITEMSTRUCT& item) const;
    void drawFlatCaption(HDC dc, const RECT& frame, bool pressed) const;
    void drawPicture(const DRAWITEMSTRUCT& item) const;

    ui::ControlSpec m_spec;
    ToolkitResources& m_resources;
    ui::Colour m_fore;
    ui::Colour m_back;
    const Picture* m_picture = nullptr;
    HWND m_window = nullptr;
    // The text box's own procedure, which its subclass passes messages on to.
    WNDPROC m_editProcedure = nullptr;
    HFONT m_font = nullptr;
    UINT m_dpi = kDefaultDpi;
    std::string m_caption;
    std::wstring m_shownCaption;
    // The window's text: the caption, or what a screen reader says of it.
    std::wstring m_windowText;
};

}  // namespace trevnik::ui::win32
