#pragma once
// A toolkit and a form without windows, and a scratch folder, for tests of the
// logic behind the windows.

#include "platform/Error.h"
#include "ui/Toolkit.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace trevnik::testing {

struct FakeControl : ui::Control {
    std::string value;
    ui::Colour colour{0xDEADBEEF};  // no colour set yet
    bool focused = false;
    // What was announced through the control, in order.
    std::vector<std::string> announced;
    // Runs as the focus arrives.
    std::function<void()> onFocus;

    std::string text() const override { return value; }
    void setText(std::string_view text) override { value = std::string(text); }
    void setForeColour(ui::Colour c) override { colour = c; }
    void setFocus() override
    {
        // Set before the callback, which may look at it. It stays true when another control takes
        // the focus later.
        focused = true;
        if (onFocus)
            onFocus();
    }
    void announce(std::string_view spoken) override { announced.emplace_back(spoken); }
};

class FakeForm : public ui::Form {
public:
    explicit FakeForm(const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            controls[name];
    }

    ui::Control& control(std::string_view name) override
    {
        auto it = controls.find(std::string(name));
        if (it == controls.end())
            throw platform::Error(platform::ErrorKind::NoSuchControl, "No control is named '" + std::string(name) + "'");
        return it->second;
    }
    void show() override { ++shows; }
    void unload() override { unloaded = true; }

    // For tests: at() throws on an unknown name instead of quietly adding a control, as the map's
    // own operator[] would.
    FakeControl& operator[](const std::string& name) { return controls.at(name); }

    std::map<std::string, FakeControl> controls;
    int shows = 0;
    bool unloaded = false;
};

struct Message {
    std::string text;
    std::string title;
    int style;
    friend bool operator==(const Message&, const Message&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << '"' << m.title << "\": \"" << m.text << "\" (" << m.style << ')';
}

class FakeToolkit : public ui::Toolkit {
public:
    ui::Form& createForm(const ui::FormLayout& layout, ui::FormEvents events) override
    {
        std::vector<std::string> names;
        for (const auto& c : layout.controls)
            names.push_back(c.name);
        forms.push_back(std::make_unique<FakeForm>(names));
        for (const auto& c : layout.controls)
            (*forms.back())[c.name].value = c.caption;
        this->events.push_back(std::move(events));
        if (this->events.back().load)
            this->events.back().load(*forms.back());
        return *forms.back();
    }
    // A box with Retry answers with the next of `answers`, Cancel once they
    // are used up; any other box is dismissed with OK.
    int messageBox(std::string_view text, std::string_view title, int style) override
    {
        messages.push_back({std::string(text), std::string(title), style});
        if ((style & 7) != ui::kRetryCancel)
            return ui::kOk;
        if (onRetryQuestion)
            onRetryQuestion();
        if (answers.empty())
            return ui::kCancel;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void endProgram(int exitCode) override
    {
        ended = true;
        this->exitCode = exitCode;
    }

    std::vector<std::unique_ptr<FakeForm>> forms;
    std::vector<ui::FormEvents> events;
    std::vector<Message> messages;
    std::vector<int> answers;
    // Runs as a Retry or Cancel question is asked, before it is answered.
    std::function<void()> onRetryQuestion;
    bool ended = false;
    int exitCode = -1;
};

// The controls of the main window that the game uses.
inline std::vector<std::string> gameControlNames()
{
    std::vector<std::string> names{"LblQuestion", "LblFeedback", "TxtAnswer", "LblCopyright"};
    for (int n = 2; n <= 12; ++n)
        for (const char* prefix : {"LblC", "LblI", "LblS"})
            names.push_back(prefix + std::to_string(n));
    return names;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device seed;
        for (;;) {
            m_path = std::filesystem::temp_directory_path() / ("trevnik-" + std::to_string(seed()));
            // False means the name is already taken, so another number is tried; other failures
            // throw.
            if (std::filesystem::create_directory(m_path))
                return;
        }
    }
    ~ScratchFolder()
    {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::string& path)
{
    // Binary mode keeps "\r\n" as two bytes. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace trevnik::testing
