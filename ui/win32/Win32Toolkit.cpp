#include "ui/win32/Win32Toolkit.h"

#include "platform/Error.h"
#include "ui/ControlRules.h"
#include "ui/win32/Handles.h"
#include "ui/win32/Win32Accessibility.h"
#include "ui/win32/Win32Control.h"
#include "ui/win32/Win32Dpi.h"
#include "ui/win32/Win32Painting.h"
#include "ui/win32/Win32Resources.h"

#include <oleacc.h>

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

struct Win32Form::Impl {
    Impl(Win32Form& form, const ui::FormLayout& layout, ui::FormEvents events);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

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
    void onDestroyed();
    void annotate();

    void build(const ui::FormLayout& layout);
    void createWindows();
    void drawControls(HDC dc) const;
    void setIcons();
    void show();
    bool translateKey(const MSG& message);
    void moveFocus(bool forward);
    Win32Control* controlById(int id) const;
    Win32Control* controlOf(HWND child) const;

    Win32Form& form;
    Win32Toolkit& toolkit;
    ToolkitResources& resources;
    ui::FormEvents events;
    int clientWidth;  // twips
    int clientHeight;
    ui::Colour back;
    bool hasIcon;
    bool readAloudOnOpen;
    UINT dpi = kDefaultDpi;
    HCURSOR pointer = nullptr;
    std::vector<std::unique_ptr<Win32Control>> controls;
    std::vector<Win32Control*> tabOrder;
    // Last, so that it goes first: its children still find their controls.
    UniqueWindow window;
    // Where the focus was when the window was last deactivated.
    Win32Control* lastFocus = nullptr;
    // The control that takes the focus once it has its window.
    Win32Control* pendingFocus = nullptr;
    bool windowsMade = false;
    bool constructed = false;
    bool shown = false;
    // A screen reader has asked for the window, so it gets the annotations
    // once every control has its window.
    bool annotationWanted = false;
    bool annotated = false;
};

Win32Form::Impl::Impl(Win32Form& owner, const ui::FormLayout& layout, ui::FormEvents formEvents)
    : form(owner),
      toolkit(owner.m_toolkit),
      resources(*owner.m_toolkit.m_resources),
      events(std::move(formEvents)),
      clientWidth(layout.clientWidth),
      clientHeight(layout.clientHeight),
      back(layout.back),
      hasIcon(!layout.icon.empty()),
      readAloudOnOpen(layout.readAloudOnOpen),
      dpi(systemDpi())
{
    const SIZE frame = frameSize(ui::pixelsFromTwips(clientWidth, int(dpi)), ui::pixelsFromTwips(clientHeight, int(dpi)), kFormStyle,
                                 kFormExStyle, dpi);
    // WM_NCCREATE hands the window to `window`.
    CreateWindowExW(kFormExStyle, kFormClass, platform::win32::wideText(layout.title).c_str(), kFormStyle, CW_USEDEFAULT,
                    CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr, toolkit.instance(), this);
    if (!window)
        throw std::runtime_error("The window " + layout.name + " could not be created (error " +
                                 std::to_string(GetLastError()) + ")");
    try {
        // The window may open on a screen of another DPI than the system's.
        if (const UINT actual = windowDpi(window.get()); actual != dpi) {
            dpi = actual;
            const SIZE scaled = frameSize(ui::pixelsFromTwips(clientWidth, int(dpi)), ui::pixelsFromTwips(clientHeight, int(dpi)),
                                          kFormStyle, kFormExStyle, dpi);
            SetWindowPos(window.get(), nullptr, 0, 0, scaled.cx, scaled.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (!layout.pointerIcon.empty())
            pointer = resources.pointer(layout.pointerIcon, layout.pointerHotX, layout.pointerHotY);
        build(layout);
    } catch (...) {
        SetWindowLongPtrW(window.get(), GWLP_USERDATA, 0);
        throw;
    }
    constructed = true;
}

Win32Form::Impl::~Impl()
{
    // Destroyed with no event: the toolkit is going away.
    if (window) {
        SetWindowLongPtrW(window.get(), GWLP_USERDATA, 0);
        window.reset();
    }
}

LRESULT CALLBACK Win32Form::Impl::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window.reset(hwnd);
    }
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
        // Only a screen reader or another accessibility client asks; the
        // system answers, with the annotations made first.
        self->annotationWanted = true;
        self->annotate();
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->onDestroyed();
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32Form::Impl::onCommand(WORD code, WORD id)
{
    const Win32Control* control = controlById(id);
    if (control && control->onClick && isClick(control->kind(), code))
        control->onClick();
}

LRESULT Win32Form::Impl::onDrawItem(const DRAWITEMSTRUCT& item)
{
    const Win32Control* control = controlById(int(item.CtlID));
    if (!control)
        return FALSE;
    control->draw(item);
    return TRUE;
}

LRESULT Win32Form::Impl::onControlColour(HDC dc, HWND child)
{
    const Win32Control* control = controlOf(child);
    const COLORREF backColour = control ? control->backColour() : nativeColour(back);
    if (control)
        SetTextColor(dc, control->foreColour());
    SetBkColor(dc, backColour);
    return reinterpret_cast<LRESULT>(resources.brush(backColour));
}

LRESULT Win32Form::Impl::onEraseBackground(HDC dc)
{
    // Also the space beyond the layout when the window is made larger.
    RECT client{};
    GetClientRect(window.get(), &client);
    FillRect(dc, &client, resources.brush(nativeColour(back)));
    return TRUE;
}

LRESULT Win32Form::Impl::onPaint()
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window.get(), &paint);
    if (dc) {
        drawControls(dc);
        EndPaint(window.get(), &paint);
    }
    return 0;
}

void Win32Form::Impl::drawControls(HDC dc) const
{
    // The controls without a window yet, in the order their windows will
    // stack: a window made earlier lies above those made after it, and the
    // lines above them all.
    EditTheme& editTheme = *toolkit.m_editTheme;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        const Win32Control& control = **it;
        if (!control.window() && !control.isLine())
            control.drawOnForm(dc, &control == pendingFocus, editTheme);
    }
    for (const auto& control : controls) {
        if (!control->window() && control->isLine())
            control->drawOnForm(dc, false, editTheme);
    }
}

LRESULT Win32Form::Impl::onSetCursor(WPARAM wParam, LPARAM lParam)
{
    const HWND under = reinterpret_cast<HWND>(wParam);
    if (LOWORD(lParam) == HTCLIENT && under != window.get()) {
        const Win32Control* control = controlOf(under);
        if (control && control->hasCustomPointer() && pointer) {
            SetCursor(pointer);
            return TRUE;
        }
        // The control's own pointer: the arrow, or the text box's I-beam.
        return FALSE;
    }
    return DefWindowProcW(window.get(), WM_SETCURSOR, wParam, lParam);
}

LRESULT Win32Form::Impl::onActivate(WPARAM wParam)
{
    const HWND hwnd = window.get();
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (Win32Control* focused = controlOf(GetFocus()))
            lastFocus = focused;
        return 0;
    }
    if (HIWORD(wParam))  // minimised
        return 0;
    // The system may hide focus rectangles again when a window is activated
    // by the mouse; they stay, as on Linux.
    if (SendMessageW(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)
        SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    Win32Control* target = lastFocus ? lastFocus : tabOrder.empty() ? nullptr : tabOrder.front();
    if (target && target->window()) {
        SetFocus(target->window());
    } else {
        // The form holds the focus until the control has its window.
        pendingFocus = target;
        SetFocus(hwnd);
    }
    return 0;
}

LRESULT Win32Form::Impl::onDpiChanged(UINT newDpi, const RECT& suggested)
{
    dpi = newDpi;
    for (const auto& control : controls)
        control->layOut(dpi);
    const SIZE frame = frameSize(ui::pixelsFromTwips(clientWidth, int(dpi)), ui::pixelsFromTwips(clientHeight, int(dpi)), kFormStyle,
                                 kFormExStyle, dpi);
    SetWindowPos(window.get(), nullptr, suggested.left, suggested.top, frame.cx, frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (hasIcon)
        setIcons();
    InvalidateRect(window.get(), nullptr, TRUE);
    return 0;
}

// Only the user's close comes here: the program's own destroys the window.
LRESULT Win32Form::Impl::onClose()
{
    bool allowed = true;
    if (events.closing)
        toolkit.dispatch([&] { allowed = events.closing(); });
    // A handler that failed has ended the program, and the window is gone.
    if (allowed && window.get())
        DestroyWindow(window.get());
    return 0;
}

void Win32Form::Impl::onDestroyed()
{
    // The system has destroyed the window.
    (void)window.release();
    if (constructed)
        form.closed();
}

// Annotations cost a COM service, which under Wine may hold the program up
// for seconds: so they wait until something asks for the window, which a
// screen reader does as soon as the window comes to the front.
void Win32Form::Impl::annotate()
{
    if (annotated || !windowsMade)
        return;
    annotated = true;
    Annotator& annotator = toolkit.annotator();
    for (const auto& control : controls) {
        if (control->accessible().status)
            annotator.setLiveRegion(control->window());
        if (control->accessible().link)
            annotator.setRole(control->window(), ROLE_SYSTEM_LINK);
    }
    if (readAloudOnOpen)
        annotator.setRole(window.get(), ROLE_SYSTEM_DIALOG);
}

void Win32Form::Impl::build(const ui::FormLayout& layout)
{
    controls.reserve(layout.controls.size());
    for (const ui::ControlSpec& spec : layout.controls) {
        auto control = std::make_unique<Win32Control>(spec, back, resources, dpi);
        if (auto click = events.click.find(spec.name); click != events.click.end())
            control->onClick = [this, handler = click->second] { toolkit.dispatch(handler); };
        if (auto key = events.keyPress.find(spec.name); key != events.keyPress.end()) {
            control->onKeyPress = [this, handler = key->second](int& keyAscii) {
                toolkit.dispatch([&] { handler(keyAscii); });
            };
        }
        control->onAnnounced = [this](HWND child) { toolkit.annotator().liveRegionChanged(child); };
        controls.push_back(std::move(control));
    }

    for (const auto& control : controls) {
        if (control->takesFocus())
            tabOrder.push_back(control.get());
    }
    std::stable_sort(tabOrder.begin(), tabOrder.end(),
                     [](const Win32Control* a, const Win32Control* b) { return a->tabIndex() < b->tabIndex(); });
}

// Every child window costs Wine several calls of its server to make and to
// paint, some 80 ms for the main window's 84; so the form draws its first
// frame itself and the windows come right after it, onto the same pixels.
void Win32Form::Impl::createWindows()
{
    if (std::exchange(windowsMade, true))
        return;
    const HWND hwnd = window.get();
    // The form has drawn them if it is on the screen with nothing left to
    // paint; else their windows paint themselves, as usual.
    const bool drawn = IsWindowVisible(hwnd) && !IsIconic(hwnd) && !GetUpdateRect(hwnd, nullptr, FALSE);
    std::vector<std::size_t> early;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i]->window())
            early.push_back(i);
        else
            controls[i]->makeWindow(hwnd, kFirstControlId + int(i), drawn);
    }
    // The windows stack in the layout's order, as if all were made at once:
    // each made early goes just below the one before it. Nothing is
    // redrawn: the form drew them in this order.
    const UINT restack = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (drawn ? SWP_NOREDRAW : 0);
    for (const std::size_t i : early) {
        if (i > 0)
            SetWindowPos(controls[i]->window(), controls[i - 1]->window(), 0, 0, 0, 0, restack);
    }
    for (const auto& control : controls) {
        // A line is drawn above the labels it crosses, as on Linux.
        if (control->isLine())
            SetWindowPos(control->window(), HWND_TOP, 0, 0, 0, 0, restack);
        // A text box is named by the label just before it, in the system's
        // reading; the layout says which label that is.
        if (const std::string& by = control->accessible().labelledBy; !by.empty()) {
            for (const auto& label : controls) {
                if (label->name() == by && GetWindow(control->window(), GW_HWNDPREV) != label->window())
                    SetWindowPos(control->window(), label->window(), 0, 0, 0, 0, restack);
            }
        }
    }
    // Focus rectangles from the start, as on Linux, not only once the
    // keyboard has been used.
    SendMessageW(hwnd, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    if (Win32Control* target = std::exchange(pendingFocus, nullptr); target && GetFocus() == hwnd)
        SetFocus(target->window());
    if (annotationWanted)
        annotate();
}

void Win32Form::Impl::setIcons()
{
    const HWND hwnd = window.get();
    const auto big = resources.icon(systemMetric(SM_CXICON, dpi));
    const auto small = resources.icon(systemMetric(SM_CXSMICON, dpi));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void Win32Form::Impl::show()
{
    const HWND hwnd = window.get();
    if (!shown) {
        shown = true;
        // What the form cannot draw itself, as the Load event left it, has
        // its window before the first frame.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            Win32Control& control = *controls[i];
            if (!control.window() && !ui::formDrawsUntilMade(control.kind(), control.text()))
                control.makeWindow(hwnd, kFirstControlId + int(i));
        }
        lastFocus = tabOrder.empty() ? nullptr : tabOrder.front();
        static bool firstOfProcess = true;
        ShowWindow(hwnd, std::exchange(firstOfProcess, false) ? startupShowCommand() : SW_SHOWNORMAL);
        // Wine flushes each paint to the screen by itself unless the program
        // was idle just before, and flushes everything when a peek finds
        // nothing: so the first frame reaches the screen whole, before the
        // controls' windows are made.
        MSG none{};
        PeekMessageW(&none, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE);
        UpdateWindow(hwnd);
        PeekMessageW(&none, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE);
        createWindows();
        if (hasIcon)
            setIcons();
    } else {
        ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    }
    SetForegroundWindow(hwnd);
}

bool Win32Form::Impl::translateKey(const MSG& message)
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

void Win32Form::Impl::moveFocus(bool forward)
{
    if (tabOrder.empty())
        return;
    createWindows();
    const std::size_t count = tabOrder.size();
    const auto at = std::find(tabOrder.begin(), tabOrder.end(), controlOf(GetFocus()));
    std::size_t next = forward ? 0 : count - 1;
    if (at != tabOrder.end()) {
        const auto here = std::size_t(at - tabOrder.begin());
        next = forward ? (here + 1) % count : (here + count - 1) % count;
    }
    const Win32Control* target = tabOrder[next];
    SetFocus(target->window());
    // As a dialog does: the text box's whole text, ready to be typed over.
    if (target->kind() == ui::ControlKind::TextBox)
        SendMessageW(target->window(), EM_SETSEL, 0, -1);
}

Win32Control* Win32Form::Impl::controlById(int id) const
{
    const int index = id - kFirstControlId;
    if (index < 0 || std::size_t(index) >= controls.size())
        return nullptr;
    return controls[std::size_t(index)].get();
}

Win32Control* Win32Form::Impl::controlOf(HWND child) const
{
    if (!child || GetParent(child) != window.get())
        return nullptr;
    Win32Control* control = controlById(GetDlgCtrlID(child));
    return control && control->window() == child ? control : nullptr;
}

Win32Form::Win32Form(Win32Toolkit& toolkit, const ui::FormLayout& layout, ui::FormEvents events)
    : m_toolkit(toolkit), m_impl(std::make_unique<Impl>(*this, layout, std::move(events)))
{
}

Win32Form::~Win32Form() = default;

HWND Win32Form::window() const
{
    return m_impl->window.get();
}

ui::Control& Win32Form::control(std::string_view name)
{
    if (!m_unloaded) {
        for (const auto& control : m_impl->controls) {
            if (control->name() == name)
                return *control;
        }
    }
    throw platform::Error(platform::ErrorKind::NoSuchControl, "No control is named '" + std::string(name) + "'");
}

HWND Win32Form::widget(std::string_view name) const
{
    if (m_unloaded)
        return nullptr;
    m_impl->createWindows();
    for (const auto& control : m_impl->controls) {
        if (control->name() == name)
            return control->window();
    }
    return nullptr;
}

void Win32Form::show()
{
    if (!m_unloaded)
        m_impl->show();
}

void Win32Form::unload()
{
    if (m_unloaded)
        return;
    if (const HWND window = m_impl->window.get())
        DestroyWindow(window);  // WM_NCDESTROY calls closed()
    else
        closed();
}

void Win32Form::closed()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (m_impl->events.unloaded)
        m_impl->events.unloaded();
    m_toolkit.release(this);
}

Win32Toolkit::Win32Toolkit(HINSTANCE instance)
    : m_instance(instance),
      m_resources(std::make_unique<ToolkitResources>(instance)),
      m_editTheme(std::make_unique<EditTheme>()),
      m_annotator(systemAnnotator())
{
    WNDCLASSEXW known{};
    known.cbSize = sizeof known;
    if (!GetClassInfoExW(instance, kFormClass, &known)) {
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = Win32Form::Impl::procedure;
        form.hInstance = instance;
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.lpszClassName = kFormClass;
        RegisterClassExW(&form);
    }
}

Win32Toolkit::~Win32Toolkit()
{
    destroyForms();
}

void Win32Toolkit::setAnnotator(std::unique_ptr<Annotator> annotator)
{
    m_annotator = std::move(annotator);
}

std::unique_ptr<Win32Form> Win32Toolkit::makeForm(const ui::FormLayout& layout, ui::FormEvents events)
{
    return std::make_unique<Win32Form>(*this, layout, std::move(events));
}

int Win32Toolkit::showMessageBox(std::string_view text, std::string_view title, int style)
{
    // Modal to every window of the program, so that no event of another
    // window runs while the box is open.
    const HWND active = GetActiveWindow();
    HWND owner = nullptr;
    std::vector<HWND> disabled;
    for (const auto& form : forms()) {
        const HWND window = form->isLoaded() ? form->window() : nullptr;
        if (!window)
            continue;
        if (window == active)
            owner = window;
        else if (IsWindowEnabled(window))
            disabled.push_back(window);
    }
    for (const HWND window : disabled)
        EnableWindow(window, FALSE);
    static_assert(ui::kRetryCancel == MB_RETRYCANCEL && ui::kCriticalStop == MB_ICONERROR &&
                  ui::kExclamation == MB_ICONWARNING && ui::kInformation == MB_ICONINFORMATION);
    const int pressed = MessageBoxW(owner, platform::win32::wideText(text).c_str(), platform::win32::wideText(title).c_str(), UINT(style & 0x77));
    for (const HWND window : disabled) {
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    }
    switch (pressed) {
    case IDRETRY:
        return ui::kRetry;
    case IDCANCEL:
        return ui::kCancel;
    default:
        return ui::kOk;
    }
}

int Win32Toolkit::run()
{
    MSG message{};
    while (!hasEnded() && hasOpenForm()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1)
            break;
        if (got == 0) {
            endProgram(int(message.wParam));
            break;
        }
        handle(message);
    }
    destroyReleased();
    return hasEnded() ? exitCode() : 0;
}

void Win32Toolkit::processPending()
{
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            endProgram(int(message.wParam));
            break;
        }
        handle(message);
    }
    destroyReleased();
}

void Win32Toolkit::handle(MSG& message)
{
    if (!translateKey(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    destroyReleased();
}

bool Win32Toolkit::translateKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || !message.hwnd)
        return false;
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    for (const auto& form : forms()) {
        if (form->isLoaded() && form->window() == root)
            return form->m_impl->translateKey(message);
    }
    return false;
}

bool Win32Toolkit::hasOpenForm() const
{
    return std::any_of(forms().begin(), forms().end(), [](const auto& form) { return form->isLoaded(); });
}

}  // namespace trevnik::ui::win32
