#pragma once
// One top-level window of the Win32 toolkit, built from its layout: its
// controls, the first frame, which the form draws itself, and the controls'
// windows made right after it onto the same pixels; tab order and focus,
// the user's close, and the layout kept in step with the window's DPI.

#include "ui/Toolkit.h"
#include "ui/win32/Handles.h"
#include "ui/win32/Win32Dpi.h"

#include <memory>
#include <string_view>
#include <vector>

namespace trevnik::ui::win32 {

class Win32Control;
class Win32Toolkit;
class ToolkitResources;

// Each control's child-window ID is kFirstControlId plus its index in the
// layout, so that a test or a screen reader can tell them apart from outside.
inline constexpr int kFirstControlId = 100;

class Win32Form final : public ui::Form {
public:
    Win32Form(Win32Toolkit& toolkit, const ui::FormLayout& layout, ui::FormEvents events);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    ui::Control& control(std::string_view name) override;
    void show() override;
    void unload() override;

    // For tests and the backend: the top-level window and a control's child
    // window, which it makes first if the form still draws the controls
    // itself; null once unloaded, or for a name the form does not have.
    HWND window() const { return m_window.get(); }
    HWND widget(std::string_view name);
    bool isLoaded() const { return !m_unloaded; }

private:
    friend class Win32Toolkit;
    static void registerWindowClass(HINSTANCE instance);
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void onCommand(WORD code, WORD id);
    LRESULT onDrawItem(const DRAWITEMSTRUCT& item);
    LRESULT onControlColour(HDC dc, HWND child);
    LRESULT onEraseBackground(HDC dc);
    LRESULT onPaint();
    LRESULT onSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT onActivate(WPARAM wParam);
    LRESULT onDpiChanged(UINT newDpi, const RECT& suggested);
    LRESULT onClose();
    void onGetObject();
    void onDestroyed();

    SIZE frame() const;
    void build(const ui::FormLayout& layout);
    void drawControls(HDC dc) const;
    void showFirstFrame();
    void makeControlWindows();
    std::vector<std::size_t> makeRemainingWindows(bool drawn);
    void restack(const std::vector<std::size_t>& madeEarly, bool drawn);
    void setIcons();
    void annotate();
    // Tab, Shift+Tab and Enter; true when handled.
    bool translateKey(const MSG& message);
    void moveFocus(bool forward);
    Win32Control* controlById(int id) const;
    Win32Control* controlOf(HWND child) const;
    void closed();

    Win32Toolkit& m_toolkit;
    ToolkitResources& m_resources;
    ui::FormEvents m_events;
    int m_clientWidth;  // twips
    int m_clientHeight;
    ui::Colour m_back;
    bool m_hasIcon;
    bool m_readAloudOnOpen;
    UINT m_dpi = kDefaultDpi;
    HCURSOR m_pointer = nullptr;
    std::vector<std::unique_ptr<Win32Control>> m_controls;
    std::vector<Win32Control*> m_tabOrder;
    // Destroyed before the controls, as it is declared after them: the
    // messages its child windows get as they go still find their controls.
    UniqueWindow m_window;
    // Where the focus was when the window was last deactivated.
    Win32Control* m_lastFocus = nullptr;
    // The control that takes the focus once it has its window.
    Win32Control* m_pendingFocus = nullptr;
    bool m_windowsMade = false;
    bool m_constructed = false;
    bool m_shown = false;
    // A screen reader has asked for the window, so it gets the annotations
    // once every control has its window.
    bool m_annotationWanted = false;
    bool m_annotated = false;
    bool m_unloaded = false;
};

}  // namespace trevnik::ui::win32
