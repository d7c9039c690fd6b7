/*
 * Pumps the thread's Win32 messages into the toolkit's forms and shows message boxes that block
 * them all. Both run and processPending pass each message to handle, which offers it to the owning
 * form as a key first, dispatches it otherwise, and then destroys released forms. A quit message
 * ends the program with the code it carries.
 */
#include "ui/win32/Win32Toolkit.h"

#include "ui/win32/Win32Accessibility.h"
#include "ui/win32/Win32Painting.h"
#include "ui/win32/Win32Resources.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace trevnik::ui::win32 {

namespace {

int answerOf(int pressed)
{
    switch (pressed) {
    case IDRETRY:
        return ui::kRetry;
    case IDCANCEL:
        return ui::kCancel;
    default:
        return ui::kOk;
    }
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance)
    : m_instance(instance),
      m_resources(std::make_unique<ToolkitResources>(instance)),
      m_editTheme(std::make_unique<EditTheme>()),
      m_annotator(systemAnnotator())
{
    Win32Form::registerWindowClass(instance);
}

Win32Toolkit::~Win32Toolkit()
{
    // Forms are built with a reference to this toolkit, so they go first, while the resources,
    // theme and annotator still exist.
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
        // The owner is left off the list because MessageBoxW disables and re-enables it itself.
        // Windows already disabled are left off too, so they stay disabled afterwards.
        if (window == active)
            owner = window;
        else if (IsWindowEnabled(window))
            disabled.push_back(window);
    }
    for (const HWND window : disabled)
        EnableWindow(window, FALSE);
    static_assert(ui::kRetryCancel == MB_RETRYCANCEL && ui::kCriticalStop == MB_ICONERROR &&
                  ui::kExclamation == MB_ICONWARNING && ui::kInformation == MB_ICONINFORMATION);
    // The mask keeps the button and icon bits and drops the rest: 0x115 becomes 0x15.
    const int pressed = MessageBoxW(owner, platform::win32::wideText(text).c_str(),
                                    platform::win32::wideText(title).c_str(), UINT(style & 0x77));
    for (const HWND window : disabled) {
        // The box runs its own message loop, so a listed window may be gone by now.
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    }
    return answerOf(pressed);
}

int Win32Toolkit::run()
{
    MSG message{};
    while (!hasEnded() && hasOpenForm()) {
        // Despite its type, the result has three cases: -1 for an error, 0 for WM_QUIT, otherwise
        // a message.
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
        // PeekMessageW returns WM_QUIT like any other message, so it must be caught here.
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
    // Waiting until dispatch has returned lets a handler release its own form.
    destroyReleased();
}

bool Win32Toolkit::translateKey(const MSG& message)
{
    if (message.message != WM_KEYDOWN || !message.hwnd)
        return false;
    // Key messages name the focused control, so climb to its top-level window to find the form.
    const HWND root = GetAncestor(message.hwnd, GA_ROOT);
    for (const auto& form : forms()) {
        if (form->isLoaded() && form->window() == root)
            return form->translateKey(message);
    }
    return false;
}

bool Win32Toolkit::hasOpenForm() const
{
    return std::any_of(forms().begin(), forms().end(), [](const auto& form) { return form->isLoaded(); });
}

}  // namespace trevnik::ui::win32
