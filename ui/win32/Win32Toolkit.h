#pragma once
// The Win32 backend of the toolkit: builds the system's own child windows
// (STATIC, BUTTON, EDIT) from a FormLayout and delivers their events, one at a
// time, through ui::runHandler. Twips become pixels at each window's DPI.
// The pictures, icon, pointer and fonts come from the executable's resources
// (ui/win32/ResourceIds.h).

#include "ui/Toolkit.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trevnik::ui::win32 {

class Annotator;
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
    // window; null once unloaded, or for a name the form does not have.
    HWND window() const;
    HWND widget(std::string_view name) const;
    bool isLoaded() const { return !m_unloaded; }

private:
    friend class Win32Toolkit;
    struct Impl;
    void closed();

    Win32Toolkit& m_toolkit;
    std::unique_ptr<Impl> m_impl;
    bool m_unloaded = false;
};

class Win32Toolkit final : public ui::Toolkit {
public:
    // Answers as the user would, with the button pressed.
    using MessageBoxHook = std::function<int(std::string_view text, std::string_view title, int style)>;

    // `instance` is the module whose resources hold the pictures, the icon,
    // the pointer and the fonts.
    explicit Win32Toolkit(HINSTANCE instance = GetModuleHandleW(nullptr));
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    ui::Form& createForm(const ui::FormLayout& layout, ui::FormEvents events) override;
    int messageBox(std::string_view text, std::string_view title, int style) override;
    void endProgram(int exitCode = 0) override;

    // Runs the message loop until the program ends or its last window has
    // closed; returns the exit code.
    int run();
    // Handles every message that is waiting, then returns. For tests.
    void processPending();

    // Tests answer message boxes here instead of on the screen.
    void setMessageBoxHook(MessageBoxHook hook) { m_messageBoxHook = std::move(hook); }
    // What the forms tell screen readers goes here; tests record it. Set it
    // before the first form is made.
    void setAnnotator(std::unique_ptr<Annotator> annotator);
    Annotator& annotator() { return *m_annotator; }

    bool hasEnded() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

    // Runs an event handler unless the program has ended.
    void dispatch(const std::function<void()>& handler);

    HINSTANCE instance() const { return m_instance; }

private:
    friend class Win32Form;
    void release(Win32Form* form);
    void destroyReleased();
    bool hasOpenForm() const;
    void handle(MSG& message);
    // Tab, Shift+Tab and Enter of the toolkit's windows; true when handled.
    bool translateKey(const MSG& message);

    HINSTANCE m_instance;
    std::unique_ptr<ToolkitResources> m_resources;
    std::unique_ptr<Annotator> m_annotator;
    std::vector<std::unique_ptr<Win32Form>> m_forms;
    // Unloaded forms, destroyed once control is back in the message loop.
    std::vector<Win32Form*> m_released;
    MessageBoxHook m_messageBoxHook;
    bool m_ended = false;
    int m_exitCode = 0;
};

}  // namespace trevnik::ui::win32
