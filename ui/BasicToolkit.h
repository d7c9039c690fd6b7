#pragma once
// What every backend's toolkit keeps alike: its open forms, the Load event
// run as a form is made, the message-box seam for tests, the end of the
// program and the forms it releases. A backend makes the forms, shows the
// real message box and quits its own loop.

#include "ui/Toolkit.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace trevnik::ui {

template <typename FormType>
class BasicToolkit : public Toolkit {
public:
    // Answers as the user would, with the button pressed.
    using MessageBoxHook = std::function<int(std::string_view text, std::string_view title, int style)>;

    Form& createForm(const FormLayout& layout, FormEvents events) final
    {
        auto load = events.load;
        m_forms.push_back(makeForm(layout, std::move(events)));
        FormType& form = *m_forms.back();
        if (load)
            dispatch([&] { load(form); });
        return form;
    }

    int messageBox(std::string_view text, std::string_view title, int style) final
    {
        if (m_messageBoxHook)
            return m_messageBoxHook(text, title, style);
        return showMessageBox(text, title, style);
    }

    void endProgram(int exitCode = 0) final
    {
        if (m_ended)
            return;
        m_ended = true;
        m_exitCode = exitCode;
        // Copy first: closing a window releases its form.
        std::vector<FormType*> open;
        for (const auto& form : m_forms)
            open.push_back(form.get());
        for (FormType* form : open)
            form->unload();
        quit(exitCode);
    }

    // Tests answer message boxes here instead of on the screen.
    void setMessageBoxHook(MessageBoxHook hook) { m_messageBoxHook = std::move(hook); }

    bool hasEnded() const { return m_ended; }
    int exitCode() const { return m_exitCode; }

    // Runs an event handler unless the program has ended.
    void dispatch(const std::function<void()>& handler)
    {
        if (m_ended)
            return;
        runHandler(*this, handler);
    }

protected:
    virtual std::unique_ptr<FormType> makeForm(const FormLayout& layout, FormEvents events) = 0;
    virtual int showMessageBox(std::string_view text, std::string_view title, int style) = 0;
    // Ends the backend's event loop, once every window is closed.
    virtual void quit(int exitCode) = 0;
    // A form was released; the backend calls destroyReleased once control
    // is back in its loop.
    virtual void released() = 0;

    const std::vector<std::unique_ptr<FormType>>& forms() const { return m_forms; }
    // For a backend whose forms need what it destroys before this base.
    void destroyForms()
    {
        m_released.clear();
        m_forms.clear();
    }

    // The form may be running one of its own handlers now: it is destroyed
    // once control is back in the event loop.
    void release(FormType* form)
    {
        m_released.push_back(form);
        released();
    }

    void destroyReleased()
    {
        if (m_released.empty())
            return;
        std::vector<FormType*> gone;
        gone.swap(m_released);
        std::erase_if(m_forms, [&gone](const std::unique_ptr<FormType>& form) {
            return std::find(gone.begin(), gone.end(), form.get()) != gone.end();
        });
    }

private:
    std::vector<std::unique_ptr<FormType>> m_forms;
    std::vector<FormType*> m_released;
    MessageBoxHook m_messageBoxHook;
    bool m_ended = false;
    int m_exitCode = 0;
};

}  // namespace trevnik::ui
