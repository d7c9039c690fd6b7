#pragma once
// The Win32 backend of the toolkit: builds the system's own child windows
// (STATIC, BUTTON, EDIT) from a FormLayout and delivers their events, one at a
// time, through ui::runHandler. Twips become pixels at each window's DPI.
// The pictures, icon, pointer and fonts come from the executable's resources
// (ui/win32/ResourceIds.h).

#include "ui/BasicToolkit.h"
#include "ui/Toolkit.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trevnik::ui::win32 {

class Annotator;
class EditTheme;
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

class Win32Toolkit final : public ui::BasicToolkit<Win32Form> {
public:
    // `instance` is the module whose resources hold the pictures, the icon,
    // the pointer and the fonts.
    explicit Win32Toolkit(HINSTANCE instance = GetModuleHandleW(nullptr));
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    // Runs the message loop until the program ends or its last window has
    // closed; returns the exit code.
    int run();
    // Handles every message that is waiting, then returns. For tests.
    void processPending();

    // What the forms tell screen readers goes here; tests record it. Set it
    // before the first form is made.
    void setAnnotator(std::unique_ptr<Annotator> annotator);
    Annotator& annotator() { return *m_annotator; }

    HINSTANCE instance() const { return m_instance; }

private:
    friend class Win32Form;
    std::unique_ptr<Win32Form> makeForm(const ui::FormLayout& layout, ui::FormEvents events) override;
    int showMessageBox(std::string_view text, std::string_view title, int style) override;
    void quit(int) override {}
    // The message loop destroys released forms after each message.
    void released() override {}
    bool hasOpenForm() const;
    void handle(MSG& message);
    // Tab, Shift+Tab and Enter of the toolkit's windows; true when handled.
    bool translateKey(const MSG& message);

    HINSTANCE m_instance;
    std::unique_ptr<ToolkitResources> m_resources;
    std::unique_ptr<EditTheme> m_editTheme;
    std::unique_ptr<Annotator> m_annotator;
};

}  // namespace trevnik::ui::win32
