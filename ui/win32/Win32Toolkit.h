#pragma once
// The Win32 backend of the toolkit: makes its forms from the layouts (see
// Win32Form), runs the message loop, which delivers their events one at a
// time through ui::runHandler, shows the modal message box and ends the
// program. The pictures, icon, pointer and fonts come from the executable's
// resources (ui/win32/ResourceIds.h).

#include "ui/BasicToolkit.h"
#include "ui/Toolkit.h"
#include "ui/win32/Win32Form.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <memory>
#include <string_view>

namespace trevnik::ui::win32 {

class Annotator;
class EditTheme;
class ToolkitResources;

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
    ToolkitResources& resources() { return *m_resources; }
    EditTheme& editTheme() { return *m_editTheme; }

    HINSTANCE m_instance;
    std::unique_ptr<ToolkitResources> m_resources;
    std::unique_ptr<EditTheme> m_editTheme;
    std::unique_ptr<Annotator> m_annotator;
};

}  // namespace trevnik::ui::win32
