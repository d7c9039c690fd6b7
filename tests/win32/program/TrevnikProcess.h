#pragma once
// Trevnik.exe as a player meets it: a copy started as a process of its own,
// its windows found by their titles and its controls by the names of the
// layouts, driven with real keyboard and mouse input and read back from
// outside through window messages and its score file.

#include "tests/win32/WindowCapture.h"
#include "tests/windows/WinText.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevnik::testing {

// A guard against a program that never gets there, not a measure of speed.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(20);

// Polls with short sleeps until `done` holds; false when `limit` passed first.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPatience);

// The Windows path of the Trevnik.exe that this build made.
std::string builtTrevnik();

// Success when the Windows stage gave Wine an X display to draw on.
::testing::AssertionResult haveDisplay();

// A language the program speaks, English included, with the locale of a
// Linux session that asks for it.
// A test that speaks its catalog (testing::speak) expects the windows'
// layouts, the messages and the questions the program is to show in it.
struct ProgramLanguage {
    std::string name;     // "English", "de"
    std::string catalog;  // the program's catalog: "de"; empty for English
    std::string locale;   // "de_DE.UTF-8"
};
// English first, then each language the program carries a catalog for.
// Throws for a catalog without a known locale.
const std::vector<ProgramLanguage>& programLanguages();
const ProgramLanguage& programLanguage(std::string_view name);

// The test's environment, as a block for CreateProcessW, for a program that
// is to start in the locale `lang` names, as a Linux session asks for one:
// LANG, and no LC_ALL or other LC_ variable before it; no LANG either where
// there is no `lang`. The block names the build's own locales (LOCPATH), as
// a locale the host lacks would leave the program English. Throws where the
// build has not made the locale.
std::wstring environmentWithLang(const std::optional<std::string>& lang);

// A folder with a name a player might give one, holding a copy of
// Trevnik.exe and nothing else.
std::string installTrevnik(const std::string& parent, const std::string& folderName);

// A window's text through WM_GETTEXT, in UTF-8; throws when the window does
// not answer.
std::string windowText(HWND window);
std::string className(HWND window);

// The visible top-level windows of a process with this exact title.
std::vector<HWND> windowsTitled(DWORD processId, std::string_view title);

// The child window of a control of a layout: its ID is 100 plus the
// control's index there. Null for a name the layout does not have.
HWND controlOf(HWND form, const std::vector<std::string>& names, std::string_view name);
const std::vector<std::string>& frmAppNames();
const std::vector<std::string>& frmInstNames();
// Whether each control of the layout has its child window in the form: the
// program makes most of them right after it first shows the form.
bool hasEveryControl(HWND form, const std::vector<std::string>& names);

// Brings a top-level window to the front and waits until it is the
// foreground window; throws when it never becomes one.
void bringToFront(HWND window);

// The window's client area once it is in front of every other, wholly
// painted and the same on the screen for a while: the program hands its
// drawing to the X server a little after it paints. Throws when it never
// settles.
Capture settledCapture(HWND window);

// Real input, to whatever has the focus or lies under the pointer.
void pressKey(WORD virtualKey, bool shift = false);
// Digits, lower-case letters, spaces and '.', typed key by key.
void typeText(std::string_view text);
// A left click in the middle of a window, after bringing its top-level
// window to the front.
void clickOn(HWND window);

// A message box that the program shows: the dialog, its title and text.
struct MessageDialog {
    HWND window = nullptr;
    std::string text;
};

class TrevnikProcess {
public:
    // Starts the program, with another folder than its own as the working
    // directory, as a shortcut or a command prompt may; with a show command
    // as a shortcut passes it on, when one is given.
    TrevnikProcess(const std::string& exe, const std::string& workingFolder, int showCommand = -1);
    // Starts the program as a Linux shell does with `env LANG=… wine
    // Trevnik.exe`, in the environment given (environmentWithLang). Wine 8
    // takes a process's user interface language from the locale that the C
    // library loads for it, from the host's environment of the process; a
    // Wine process started by another has its parent's, whatever
    // environment it is handed, so the host's env(1) starts this one.
    TrevnikProcess(const std::string& exe, const std::string& workingFolder, const std::wstring& environment);
    // Starts the program held before its first instruction, hands its
    // process ID to `beforeItRuns`, then lets it run: whatever listens from
    // there misses nothing the program does.
    TrevnikProcess(const std::string& exe, const std::string& workingFolder,
                   const std::function<void(DWORD processId)>& beforeItRuns);
    // Kills the program if it still runs.
    ~TrevnikProcess();
    TrevnikProcess(const TrevnikProcess&) = delete;
    TrevnikProcess& operator=(const TrevnikProcess&) = delete;

    DWORD id() const { return m_info.dwProcessId; }
    HANDLE handle() const { return m_info.hProcess; }

    // The main window, waited for until it is shown; throws after kPatience.
    HWND mainWindow();
    // The instructions window, waited for; throws after kPatience.
    HWND waitForFrmInst();
    std::vector<HWND> frmInstWindows() const;
    // A control of the main window; throws for a name it does not have.
    HWND control(std::string_view name);
    std::string text(std::string_view name) { return windowText(control(name)); }

    // The window that has the keyboard focus in the program's thread.
    HWND focus() const;
    // The name of the main window's control that has the focus, or a
    // description of the window that has it instead.
    std::string focusName();
    // Waits until the named control of the main window has the focus.
    ::testing::AssertionResult waitForFocusOn(std::string_view name);

    // Waits for a message box with this title and reads its text.
    MessageDialog waitForMessage(std::string_view title);

    // Waits until the program has handled all the input sent to `window`'s
    // thread so far: a window is painted only once its thread's input queue
    // is empty. Shows that a key did nothing, where nothing is to be seen.
    void waitForInputHandled(HWND window);

    bool running() const;
    // Waits for the program to end; false when it still runs after kPatience.
    bool waitForExit(DWORD& exitCode);
    void kill();

private:
    void create(const std::string& exe, const std::string& workingFolder, int showCommand, DWORD flags);
    // Waits for the process of the program at this path; throws after kPatience.
    void attach(const std::string& exe);

    PROCESS_INFORMATION m_info{};
    HWND m_mainWindow = nullptr;
};

// The score table as a model: what the cells and the score file must hold.
struct Scores {
    std::array<int, 13> correct{};
    std::array<int, 13> incorrect{};

    void count(int table, bool right) { ++(right ? correct : incorrect)[std::size_t(table)]; }
    // The eleven lines that the program writes.
    std::string fileBytes() const;
    friend bool operator==(const Scores&, const Scores&) = default;
};

// The 33 cells of the running program compared with the model, each
// differing cell named.
::testing::AssertionResult cellsShow(TrevnikProcess& program, const Scores& scores);
// Waits until the cells show the model; then the same as cellsShow.
::testing::AssertionResult waitForCells(TrevnikProcess& program, const Scores& scores);
// The verdict that the feedback label shows, in the catalog in use.
std::string verdict(bool right);
// The feedback label's text after an answer to the table: the verdict that
// the screen shows, then the table's score as `scores` now counts it, as a
// screen reader is to say them.
std::string spokenVerdict(bool right, int table, const Scores& scores);
// Waits until the file holds exactly these bytes.
::testing::AssertionResult waitForFile(const std::string& path, const std::string& bytes);

// The question as the label shows it, "What is 4 * 7", and its window text
// as a screen reader says it, "What is 4 times 7", in the catalog in use.
std::string shownQuestion(int multiplier, int table);
std::string spokenQuestion(int multiplier, int table);
// The question label's text, as spokenQuestion writes it, read as A and B;
// false for any other text.
bool parseQuestion(const std::string& question, int& multiplier, int& table);

}  // namespace trevnik::testing
