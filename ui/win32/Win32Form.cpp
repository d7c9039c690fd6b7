#include "ui/win32/Win32Form.h"

#include "platform/Error.h"
#include "ui/ControlRules.h"
#include "ui/Metrics.h"
#include "ui/win32/Win32Accessibility.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Painting.h"
#include "ui/win32/Win32Resources.h"
#include "ui/win32/Win32Toolkit.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace trevnik::ui::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"TrevnikForm";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = 0;
// A message that nobody sends.
constexpr UINT kNoMessage = WM_APP + 0x3FFF;

bool isButton(ui::ControlKind kind)
{
    return kind == ui::ControlKind::Button || kind == ui::ControlKind::PushButton;
}

bool isClick(ui::ControlKind kind, WORD code)
{
    switch (kind) {
    case ui::ControlKind::Button:
        // An owner-drawn button reports the second click of a double click
        // as a double click alone.
        return code == BN_CLICKED || code == BN_DOUBLECLICKED;
    case ui::ControlKind::PushButton:
        return code == BN_CLICKED;
    case ui::ControlKind::Label:
    case ui::ControlKind::Picture:
        return code == STN_CLICKED || code == STN_DBLCLK;
    case ui::ControlKind::TextBox:
    case ui::ControlKind::Line:
        break;
    }
    return false;
}

// How whoever started the program asks its first window to open: a shortcut
// set to "Maximised", say. Read here, as Windows would on the first
// ShowWindow, because Wine does not; normal when nobody asks.
int startupShowCommand()
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) && startup.wShowWindow != SW_HIDE)
        return startup.wShowWindow;
    return SW_SHOWNORMAL;
}

bool isRepeat(const MSG& message)
{
    return (message.lParam & (LPARAM(1) << 30)) != 0;
}

}  // namespace

Win32Form::Win32Form(Win32Toolkit& toolkit, const ui::FormLayout& layout, ui::FormEvents events)
    : m_toolkit(toolkit),
      m_resources(toolkit.resources()),
      m_events(std::move(events)),
      m_clientWidth(layout.clientWidth),
      m_clientHeight(layout.clientHeight),
      m_back(layout.back),
      m_hasIcon(!layout.icon.empty()),
      m_readAloudOnOpen(layout.readAloudOnOpen),
      m_dpi(systemDpi())
{
    const SIZE size = frame();
    // WM_NCCREATE hands the window to `m_window`.
    CreateWindowExW(kFormExStyle, kFormClass, platform::win32::wideText(layout.title).c_str(), kFormStyle,
                    CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, toolkit.instance(), this);
    if (!m_window)
        throw std::runtime_error("The window " + layout.name + " could not be created (error " +
                                 std::to_string(GetLastError()) + ")");
    try {
        // The window may open on a screen of another DPI than the system's.
        if (const UINT actual = windowDpi(m_window.get()); actual != m_dpi) {
            m_dpi = actual;
            const SIZE scaled = frame();
            SetWindowPos(m_window.get(), nullptr, 0, 0, scaled.cx, scaled.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (!layout.pointerIcon.empty())
            m_pointer = m_resources.pointer(layout.pointerIcon, layout.pointerHotX, layout.pointerHotY);
        build(layout);
    } catch (...) {
        SetWindowLongPtrW(m_window.get(), GWLP_USERDATA, 0);
        throw;
    }
    m_constructed = true;
}

Win32Form::~Win32Form()
{
    // Destroyed with no event: the toolkit is going away.
    if (m_window) {
        SetWindowLongPtrW(m_window.get(), GWLP_USERDATA, 0);
        m_window.reset();
    }
}

void Win32Form::registerWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW known{};
    known.cbSize = sizeof known;
    if (GetClassInfoExW(instance, kFormClass, &known))
        return;
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = procedure;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);
}

LRESULT CALLBACK Win32Form::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_window.reset(hwnd);
    }
    auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        self->onCommand(HIWORD(wParam), LOWORD(wParam));
        return 0;
    case WM_DRAWITEM:
        return self->onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return self->onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND:
        return self->onEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
        return self->onPaint();
    case WM_SETCURSOR:
        return self->onSetCursor(wParam, lParam);
    case WM_ACTIVATE:
        return self->onActivate(wParam);
    case WM_DPICHANGED:
        return self->onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    case WM_CLOSE:
        return self->onClose();
    case WM_GETOBJECT:
        self->onGetObject();
        break;
    case WM_NCDESTROY:
        self->onDestroyed();
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32Form::onCommand(WORD code, WORD id)
{
    const Win32Control* control = controlById(id);
    if (control && control->onClick && isClick(control->kind(), code))
        control->onClick();
}

LRESULT Win32Form::onDrawItem(const DRAWITEMSTRUCT& item)
{
    const Win32Control* control = controlById(int(item.CtlID));
    if (!control)
        return FALSE;
    control->draw(item);
    return TRUE;
}

LRESULT Win32Form::onControlColour(HDC dc, HWND child)
{
    const Win32Control* control = controlOf(child);
    const COLORREF backColour = control ? control->backColour() : nativeColour(m_back);
    if (control)
        SetTextColor(dc, control->foreColour());
    SetBkColor(dc, backColour);
    return reinterpret_cast<LRESULT>(m_resources.brush(backColour));
}

LRESULT Win32Form::onEraseBackground(HDC dc)
{
    // Also the space beyond the layout when the window is made larger.
    RECT client{};
    GetClientRect(m_window.get(), &client);
    FillRect(dc, &client, m_resources.brush(nativeColour(m_back)));
    return TRUE;
}

LRESULT Win32Form::onPaint()
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(m_window.get(), &paint);
    if (dc) {
        drawControls(dc);
        EndPaint(m_window.get(), &paint);
    }
    return 0;
}

LRESULT Win32Form::onSetCursor(WPARAM wParam, LPARAM lParam)
{
    const HWND under = reinterpret_cast<HWND>(wParam);
    if (LOWORD(lParam) == HTCLIENT && under != m_window.get()) {
        const Win32Control* control = controlOf(under);
        if (control && control->hasCustomPointer() && m_pointer) {
            SetCursor(m_pointer);
            return TRUE;
        }
        // The control's own pointer: the arrow, or the text box's I-beam.
        return FALSE;
    }
    return DefWindowProcW(m_window.get(), WM_SETCURSOR, wParam, lParam);
}

LRESULT Win32Form::onActivate(WPARAM wParam)
{
    const HWND hwnd = m_window.get();
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (Win32Control* focused = controlOf(GetFocus()))
            m_lastFocus = focused;
        return 0;
    }
    if (HIWORD(wParam))  // minimised
        return 0;
    // The system may hide focus rectangles again when a window is activated
    // by the mouse; they stay, as they show from the start.
    if (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)
        SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    Win32Control* target = m_lastFocus ? m_lastFocus : m_tabOrder.empty() ? nullptr : m_tabOrder.front();
    if (target && target->window()) {
        SetFocus(target->window());
    } else {
        // The form holds the focus until the control has its window.
        m_pendingFocus = target;
        SetFocus(hwnd);
    }
    return 0;
}

LRESULT Win32Form::onDpiChanged(UINT newDpi, const RECT& suggested)
{
    m_dpi = newDpi;
    for (const auto& control : m_controls)
        control->layOut(m_dpi);
    const SIZE size = frame();
    SetWindowPos(m_window.get(), nullptr, suggested.left, suggested.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_hasIcon)
        setIcons();
    InvalidateRect(m_window.get(), nullptr, TRUE);
    return 0;
}

// Only the user's close comes here: the program's own destroys the window.
LRESULT Win32Form::onClose()
{
    bool allowed = true;
    if (m_events.closing)
        m_toolkit.dispatch([&] { allowed = m_events.closing(); });
    // A handler that failed has ended the program, and the window is gone.
    if (allowed && m_window.get())
        DestroyWindow(m_window.get());
    return 0;
}

// Only a screen reader or another accessibility client asks; the system
// answers, with the annotations made first.
void Win32Form::onGetObject()
{
    m_annotationWanted = true;
    annotate();
}

void Win32Form::onDestroyed()
{
    // The system has destroyed the window.
    SetWindowLongPtrW(m_window.get(), GWLP_USERDATA, 0);
    (void)m_window.release();
    if (m_constructed)
        closed();
}

// The client area of the layout at the window's DPI.
SIZE Win32Form::frame() const
{
    return frameSize(ui::pixelsFromTwips(m_clientWidth, int(m_dpi)), ui::pixelsFromTwips(m_clientHeight, int(m_dpi)),
                     kFormStyle, kFormExStyle, m_dpi);
}

void Win32Form::build(const ui::FormLayout& layout)
{
    m_controls.reserve(layout.controls.size());
    for (const ui::ControlSpec& spec : layout.controls) {
        auto control = std::make_unique<Win32Control>(spec, m_back, m_resources, m_dpi);
        if (auto click = m_events.click.find(spec.name); click != m_events.click.end())
            control->onClick = [this, handler = click->second] { m_toolkit.dispatch(handler); };
        if (auto key = m_events.keyPress.find(spec.name); key != m_events.keyPress.end()) {
            control->onKeyPress = [this, handler = key->second](int& keyAscii) {
                m_toolkit.dispatch([&] { handler(keyAscii); });
            };
        }
        control->onAnnounced = [this](HWND child) { m_toolkit.annotator().liveRegionChanged(child); };
        m_controls.push_back(std::move(control));
    }

    for (const auto& control : m_controls) {
        if (control->takesFocus())
            m_tabOrder.push_back(control.get());
    }
    std::stable_sort(m_tabOrder.begin(), m_tabOrder.end(),
                     [](const Win32Control* a, const Win32Control* b) { return a->tabIndex() < b->tabIndex(); });
}

void Win32Form::drawControls(HDC dc) const
{
    // The controls without a window yet, in the order their windows will
    // stack: a window made earlier lies above those made after it, and the
    // lines above them all.
    EditTheme& editTheme = m_toolkit.editTheme();
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        const Win32Control& control = **it;
        if (!control.window() && !control.isLine())
            control.drawOnForm(dc, &control == m_pendingFocus, editTheme);
    }
    for (const auto& control : m_controls) {
        if (!control->window() && control->isLine())
            control->drawOnForm(dc, false, editTheme);
    }
}

void Win32Form::show()
{
    if (m_unloaded)
        return;
    const HWND hwnd = m_window.get();
    if (!m_shown)
        showFirstFrame();
    else
        ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd);
}

void Win32Form::showFirstFrame()
{
    const HWND hwnd = m_window.get();
    m_shown = true;
    // What the form cannot draw itself, as the Load event left it, has its
    // window before the first frame.
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        Win32Control& control = *m_controls[i];
        if (!control.window() && !ui::formDrawsUntilMade(control.kind(), control.text()))
            control.makeWindow(hwnd, kFirstControlId + int(i));
    }
    m_lastFocus = m_tabOrder.empty() ? nullptr : m_tabOrder.front();
    static bool firstOfProcess = true;
    ShowWindow(hwnd, std::exchange(firstOfProcess, false) ? startupShowCommand() : SW_SHOWNORMAL);
    // Wine flushes each paint to the screen by itself unless the program was
    // idle just before, and flushes everything when a peek finds nothing: so
    // the first frame reaches the screen whole, before the controls' windows
    // are made.
    MSG none{};
    PeekMessageW(&none, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE);
    UpdateWindow(hwnd);
    PeekMessageW(&none, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE);
    makeControlWindows();
    if (m_hasIcon)
        setIcons();
}

// Each child window costs Wine several calls of its server to make and to
// paint, so the form draws its first frame itself and the windows come
// right after it, onto the same pixels.
void Win32Form::makeControlWindows()
{
    if (std::exchange(m_windowsMade, true))
        return;
    const HWND hwnd = m_window.get();
    // The form has drawn them if it is on the screen with nothing left to
    // paint; else their windows paint themselves, as usual.
    const bool drawn = IsWindowVisible(hwnd) && !IsIconic(hwnd) && !GetUpdateRect(hwnd, nullptr, FALSE);
    restack(makeRemainingWindows(drawn), drawn);
    // Focus rectangles from the start, not only once the keyboard has been
    // used.
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    if (Win32Control* target = std::exchange(m_pendingFocus, nullptr); target && GetFocus() == hwnd)
        SetFocus(target->window());
    if (m_annotationWanted)
        annotate();
}

// Returns the indices of the controls that had their windows already.
std::vector<std::size_t> Win32Form::makeRemainingWindows(bool drawn)
{
    std::vector<std::size_t> early;
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i]->window())
            early.push_back(i);
        else
            m_controls[i]->makeWindow(m_window.get(), kFirstControlId + int(i), drawn);
    }
    return early;
}

// The windows stack in the layout's order, as if all were made at once;
// nothing is redrawn where the form drew them in this order.
void Win32Form::restack(const std::vector<std::size_t>& madeEarly, bool drawn)
{
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (drawn ? SWP_NOREDRAW : 0);
    // Each window made early goes just below the one before it.
    for (const std::size_t i : madeEarly) {
        if (i > 0)
            SetWindowPos(m_controls[i]->window(), m_controls[i - 1]->window(), 0, 0, 0, 0, flags);
    }
    for (const auto& control : m_controls) {
        // A line is drawn above the labels it crosses.
        if (control->isLine())
            SetWindowPos(control->window(), HWND_TOP, 0, 0, 0, 0, flags);
        // A text box is named by the label just before it, in the system's
        // reading; the layout says which label that is.
        if (const std::string& by = control->accessible().labelledBy; !by.empty()) {
            for (const auto& label : m_controls) {
                if (label->name() == by && GetWindow(control->window(), GW_HWNDPREV) != label->window())
                    SetWindowPos(control->window(), label->window(), 0, 0, 0, 0, flags);
            }
        }
    }
}

void Win32Form::setIcons()
{
    const HWND hwnd = m_window.get();
    const auto big = m_resources.icon(systemMetric(SM_CXICON, m_dpi));
    const auto small = m_resources.icon(systemMetric(SM_CXSMICON, m_dpi));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

// Annotations cost a COM service, which under Wine may hold the program up
// for seconds: so they wait until something asks for the window, which a
// screen reader does as soon as the window comes to the front.
void Win32Form::annotate()
{
    if (m_annotated || !m_windowsMade)
        return;
    m_annotated = true;
    Annotator& annotator = m_toolkit.annotator();
    for (const auto& control : m_controls)
        annotateControl(annotator, control->window(), control->accessible());
    if (m_readAloudOnOpen)
        annotateReadAloud(annotator, m_window.get());
}

bool Win32Form::translateKey(const MSG& message)
{
    switch (message.wParam) {
    case VK_TAB:
        if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
            return false;
        moveFocus(GetKeyState(VK_SHIFT) >= 0);
        return true;
    case VK_RETURN: {
        // No default button: Enter clicks the focused button, and only that.
        const Win32Control* control = controlOf(message.hwnd);
        if (!control || !isButton(control->kind()))
            return false;
        if (!isRepeat(message) && control->onClick)
            control->onClick();
        return true;
    }
    }
    return false;
}

void Win32Form::moveFocus(bool forward)
{
    if (m_tabOrder.empty())
        return;
    makeControlWindows();
    const std::size_t count = m_tabOrder.size();
    const auto at = std::find(m_tabOrder.begin(), m_tabOrder.end(), controlOf(GetFocus()));
    std::size_t next = forward ? 0 : count - 1;
    if (at != m_tabOrder.end()) {
        const auto here = std::size_t(at - m_tabOrder.begin());
        next = forward ? (here + 1) % count : (here + count - 1) % count;
    }
    const Win32Control* target = m_tabOrder[next];
    SetFocus(target->window());
    // As a dialog does: the text box's whole text, ready to be typed over.
    if (target->kind() == ui::ControlKind::TextBox)
        SendMessageW(target->window(), EM_SETSEL, 0, -1);
}

Win32Control* Win32Form::controlById(int id) const
{
    const int index = id - kFirstControlId;
    if (index < 0 || std::size_t(index) >= m_controls.size())
        return nullptr;
    return m_controls[std::size_t(index)].get();
}

Win32Control* Win32Form::controlOf(HWND child) const
{
    if (!child || GetParent(child) != m_window.get())
        return nullptr;
    Win32Control* control = controlById(GetDlgCtrlID(child));
    return control && control->window() == child ? control : nullptr;
}

ui::Control& Win32Form::control(std::string_view name)
{
    if (!m_unloaded) {
        for (const auto& control : m_controls) {
            if (control->name() == name)
                return *control;
        }
    }
    throw platform::Error(platform::ErrorKind::NoSuchControl, "No control is named '" + std::string(name) + "'");
}

HWND Win32Form::widget(std::string_view name)
{
    if (m_unloaded)
        return nullptr;
    makeControlWindows();
    for (const auto& control : m_controls) {
        if (control->name() == name)
            return control->window();
    }
    return nullptr;
}

void Win32Form::unload()
{
    if (m_unloaded)
        return;
    if (const HWND window = m_window.get())
        DestroyWindow(window);  // WM_NCDESTROY calls closed()
    else
        closed();
}

void Win32Form::closed()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_events.unloaded)
        m_events.unloaded();
    m_toolkit.release(this);
}

}  // namespace trevnik::ui::win32
