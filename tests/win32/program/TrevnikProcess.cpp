/*
 * Starts Trevnik.exe as a separate process, works its windows with simulated keys and clicks, and
 * reads back what they show. Tests name controls by strings, which are turned into control IDs
 * through their position in the form's layout. The program handles input in its own time, so state
 * is polled through waitUntil rather than read once. Keys go to whatever has the focus, so a
 * window must be in front, as clickOn makes it, before pressKey or typeText is called. A window or
 * process that does not turn up throws, while comparisons with expected values return an
 * AssertionResult that says what was found instead.
 */
#include "TrevnikProcess.h"

#include "platform/Translation.h"
#include "screens/MainWindow.h"
#include "screens/InstructionsWindow.h"
#include "tests/ShippedCatalogs.h"

#include <tlhelp32.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace trevnik::testing {
namespace {

// The control at index i of a layout has the ID 100 + i, so the third one is found under 102.
// controlOf and hasEveryControl add this number and focusName subtracts it; all three must agree
// with the IDs the program gives its controls.
constexpr int kFirstControlId = 100;

// Keeps the order of the layout, because a name's index here is what its control ID is worked out
// from. Sorting or filtering the list would make every lookup hit the wrong control.
std::vector<std::string> namesOf(const ui::FormLayout& layout)
{
    std::vector<std::string> names;
    for (const ui::ControlSpec& control : layout.controls)
        names.push_back(control.name);
    return names;
}

std::string topLevelTitle(HWND window)
{
    // GetWindowTextW reads a foreign top-level window's title without
    // sending it a message, so a busy program cannot hold the test up.
    wchar_t title[512];
    const int length = GetWindowTextW(window, title, int(std::size(title)));
    // A failed call returns no length to trust, so anything below zero becomes an empty string.
    // Titles longer than 511 characters come back cut off.
    return utf8FromWide(std::wstring(title, std::size_t(std::max(length, 0))));
}

INPUT keyInput(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = WORD(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// SendInput takes the whole list in one call, so no other input gets in between its events. It
// reports how many events it placed, and fewer than asked for means that the program would see
// half a keystroke, so that throws.
void send(std::vector<INPUT> inputs)
{
    const UINT sent = SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size())
        throw std::runtime_error("SendInput sent " + std::to_string(sent) + " of " + std::to_string(inputs.size()) +
                                 " events: error " + std::to_string(GetLastError()));
}

// Virtual key codes of digits and letters equal the ASCII codes of '0' to '9' and 'A' to 'Z', so
// '7' passes unchanged and 'q' becomes 'Q'. Capitals are refused, since typeText holds no Shift
// and would type them in lower case.
WORD virtualKeyOf(char c)
{
    if (c >= '0' && c <= '9')
        return WORD(c);
    if (c >= 'a' && c <= 'z')
        return WORD(c - 'a' + 'A');
    switch (c) {
    case ' ':
        return VK_SPACE;
    case '.':
        return VK_OEM_PERIOD;
    default:
        throw std::invalid_argument(std::string("no key for '") + c + "'");
    }
}

// The locales that tests/win32/program/CMakeLists.txt makes, for the
// catalogs' languages.
constexpr std::pair<std::string_view, std::string_view> kCatalogLocales[] = {
    {"de", "de_DE.UTF-8"}, {"es", "es_ES.UTF-8"}, {"fr", "fr_FR.UTF-8"}, {"nl", "nl_NL.UTF-8"}, {"pl", "pl_PL.UTF-8"},
};

// The titles of the process's visible top-level windows, for a message.
std::string titlesOf(DWORD processId)
{
    // EnumWindows takes a plain function pointer, so its lambda can capture nothing; the process
    // ID to look for and the titles found travel together through the LPARAM.
    std::pair<DWORD, std::string> search{processId, ""};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& [id, titles] = *reinterpret_cast<std::pair<DWORD, std::string>*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == id && IsWindowVisible(window))
                titles += " '" + topLevelTitle(window) + "'";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Starts with a semicolon because the result is appended to another message, as mainWindow
    // does when its wait runs out.
    return search.second.empty() ? "; it shows no window" : "; it shows" + search.second;
}

// True once neither the window nor any of its direct children has an area waiting to be repainted.
// Children of children are not looked at.
bool painted(HWND window)
{
    if (GetUpdateRect(window, nullptr, FALSE))
        return false;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetUpdateRect(child, nullptr, FALSE))
            return false;
    return true;
}

}  // namespace

const std::vector<ProgramLanguage>& programLanguages()
{
    // Built on the first call and kept, so references handed out by programLanguages and
    // programLanguage stay valid. If building throws, the static stays uninitialised and the next
    // call tries again.
    static const std::vector<ProgramLanguage> languages = [] {
        std::vector<ProgramLanguage> all;
        for (const std::string& catalog : shippedLanguages(true)) {
            // The empty catalog name has no entry in kCatalogLocales and is paired with
            // en_US.UTF-8 here.
            if (catalog.empty()) {
                all.push_back({languageName(catalog), catalog, "en_US.UTF-8"});
                continue;
            }
            const auto known = std::find_if(std::begin(kCatalogLocales), std::end(kCatalogLocales),
                                            [&](const auto& entry) { return entry.first == catalog; });
            // A new catalog without a locale stops the tests with this message instead of being
            // left out of them unnoticed.
            if (known == std::end(kCatalogLocales))
                throw std::runtime_error("no locale is known for the catalog " + catalog +
                                         ": add one to TrevnikProcess.cpp and tests/win32/program/CMakeLists.txt");
            all.push_back({languageName(catalog), catalog, std::string(known->second)});
        }
        return all;
    }();
    return languages;
}

const ProgramLanguage& programLanguage(std::string_view name)
{
    for (const ProgramLanguage& language : programLanguages()) {
        if (language.name == name)
            return language;
    }
    throw std::runtime_error("the program has no catalog for " + std::string(name));
}

// Makes an environment block from this process's own, with the locale variables replaced. Without
// a value for lang, LANG is absent from the block altogether, not inherited.
std::wstring environmentWithLang(const std::optional<std::string>& lang)
{
    // Only names with a dot, such as de_DE.UTF-8, are looked up among the built locales; a plain
    // name such as C passes unchecked.
    if (lang && lang->find('.') != std::string::npos &&
        !fileExists(windowsPathOf(TREVNIK_LOCALE_DIR "/" + *lang + "/LC_CTYPE")))
        throw std::runtime_error("the build has not made the locale " + *lang + " in " TREVNIK_LOCALE_DIR
                                 ": it needs Debian's locales package (tests/stages/10-windows.sh installs it)");
    std::wstring block;
    const wchar_t* strings = GetEnvironmentStringsW();
    // The strings lie one after another, each ending in a null, and an empty string ends the
    // block; hence the step of the length plus one.
    for (const wchar_t* at = strings; *at; at += wcslen(at) + 1) {
        const std::wstring variable(at);
        const std::wstring name = variable.substr(0, variable.find(L'='));
        // Inherited LC_ variables have to go as well, because they take precedence over LANG and
        // would hide the language asked for.
        if (name == L"LANG" || name == L"LOCPATH" || name.rfind(L"LC_", 0) == 0)
            continue;
        block += variable + L'\0';
    }
    FreeEnvironmentStringsW(const_cast<wchar_t*>(strings));
    block += wideFromUtf8("LOCPATH=" TREVNIK_LOCALE_DIR) + L'\0';
    if (lang)
        block += wideFromUtf8("LANG=" + *lang) + L'\0';
    // The last variable has its own null, but the second null that closes an environment block is
    // still to be added; the TrevnikProcess constructor does that.
    return block;
}

// Calls done at least once, even with a limit of zero, and then about every 5 ms. The limit is
// only looked at between calls, so a slow condition can overrun it. Exceptions from done pass
// through to the caller.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string builtTrevnik()
{
    const std::string onWine = windowsPathOf(TREVNIK_EXE);
    return onWine.empty() ? std::string(TREVNIK_EXE) : onWine;
}

::testing::AssertionResult haveDisplay()
{
    // With no buffer, GetEnvironmentVariableW returns the size needed including the closing null:
    // 0 when unset, 1 when empty, 3 for ':1'. More than 1 therefore means set and not empty.
    if (!runsOnWine() || GetEnvironmentVariableW(L"TREVNIK_WINE_DISPLAY", nullptr, 0) > 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "TREVNIK_WINE_DISPLAY is not set: this test drives Trevnik.exe's real windows, which Wine draws on "
              "an X server; run it through tests/stages/10-windows.sh, or start an Xvfb and export "
              "TREVNIK_WINE_DISPLAY=:N";
}

// The folder must not exist yet, since CreateDirectoryW fails on one that does, and parent must
// exist already. Returns the path of the new folder, which holds nothing but Trevnik.exe.
std::string installTrevnik(const std::string& parent, const std::string& folderName)
{
    const std::string folder = parent + "\\" + folderName;
    if (!CreateDirectoryW(wideFromUtf8(folder).c_str(), nullptr))
        throw std::runtime_error("cannot make '" + folder + "': error " + std::to_string(GetLastError()));
    const std::string exe = builtTrevnik();
    if (!CopyFileW(wideFromUtf8(exe).c_str(), wideFromUtf8(folder + "\\Trevnik.exe").c_str(), TRUE))
        throw std::runtime_error("cannot copy '" + exe + "': error " + std::to_string(GetLastError()));
    return folder;
}

std::string windowText(HWND window)
{
    // One WM_GETTEXT into a buffer with room to spare: a length asked for
    // first may be out of date by the time the text is read.
    for (std::size_t size = 256;; size *= 4) {
        std::wstring text(size, L'\0');
        DWORD_PTR copied = 0;
        // The timeout keeps a hung program from hanging the test with it, which a plain
        // SendMessage would do.
        if (!SendMessageTimeoutW(window, WM_GETTEXT, size, reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                                 UINT(kPatience.count()), &copied))
            throw std::runtime_error("the window does not answer WM_GETTEXT");
        // The count leaves out the closing null, so a full buffer of 256 reports 255, and the text
        // may have been cut. Then 255 + 1 < 256 fails and the loop asks again with 1024; 254
        // characters are accepted at once.
        if (copied + 1 < size) {
            text.resize(copied);
            return utf8FromWide(text);
        }
    }
}

std::string className(HWND window)
{
    wchar_t name[256];
    const int length = GetClassNameW(window, name, int(std::size(name)));
    return utf8FromWide(std::wstring(name, std::size_t(std::max(length, 0))));
}

std::vector<HWND> windowsTitled(DWORD processId, std::string_view title)
{
    struct Search {
        DWORD processId;
        std::string_view title;
        std::vector<HWND> found;
    } search{processId, title, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // The owner is compared first, so titles are read only from the program's own visible
            // windows. The title must match exactly.
            if (owner == s.processId && IsWindowVisible(window) && topLevelTitle(window) == s.title)
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Returns null both for a name that is not in the list and for a control that the form does not
// have yet. The names must be those of the same form, as both forms number their controls from the
// same first ID.
HWND controlOf(HWND form, const std::vector<std::string>& names, std::string_view name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return nullptr;
    return GetDlgItem(form, kFirstControlId + int(found - names.begin()));
}

const std::vector<std::string>& frmAppNames()
{
    static const std::vector<std::string> names = namesOf(screens::mainWindowLayout());
    return names;
}

const std::vector<std::string>& frmInstNames()
{
    static const std::vector<std::string> names = namesOf(screens::instructionsWindowLayout());
    return names;
}

// Tells a finished form from one that is still creating its children. mainWindow and
// waitForFrmInst pass over a window until this holds, so that a later lookup does not miss a
// control.
bool hasEveryControl(HWND form, const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!GetDlgItem(form, kFirstControlId + int(i)))
            return false;
    }
    return true;
}

void bringToFront(HWND window)
{
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    // Active in its own thread too, not only in front: keys go to the
    // focus of the thread that the system last activated.
    const bool inFront = waitUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (GetForegroundWindow() == window && GetGUIThreadInfo(thread, &info) && info.hwndActive == window)
            return true;
        // Asked again on each round, because the system may refuse a request or carry it out only
        // later; the check above decides when it has worked.
        SetForegroundWindow(window);
        return false;
    });
    if (!inFront)
        throw std::runtime_error("the window '" + topLevelTitle(window) + "' does not come to the front");
}

// Captures the window once its picture has stayed the same for more than 300 ms, and throws if it
// never does within the time limit.
Capture settledCapture(HWND window)
{
    // The capture shows what is on the screen, so the window is put above all ordinary ones to
    // keep them out of the picture.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    bringToFront(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (!waitUntil([&] { return painted(window); }))
        throw std::runtime_error("the window was not painted within 20 s");
    using Clock = std::chrono::steady_clock;
    Capture last = captureClientArea(window);
    auto since = Clock::now();
    const bool settled = waitUntil([&] {
        Capture now = captureClientArea(window);
        if (now.pixels != last.pixels) {
            // Each change restarts the 300 ms. If the last change is seen 100 ms after the first
            // capture, the wait ends no sooner than 400 ms after it.
            last = std::move(now);
            since = Clock::now();
        }
        return Clock::now() - since > std::chrono::milliseconds(300);
    });
    // Not in front of the windows the program opens after it.
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!settled)
        throw std::runtime_error("the window keeps changing on the screen");
    return last;
}

void pressKey(WORD virtualKey, bool shift)
{
    // With Shift the order is Shift down, key down, key up, Shift up. Shift has to enclose the
    // key, and its release must not be left out, or it would stay held for later input.
    std::vector<INPUT> inputs;
    if (shift)
        inputs.push_back(keyInput(VK_SHIFT, false));
    inputs.push_back(keyInput(virtualKey, false));
    inputs.push_back(keyInput(virtualKey, true));
    if (shift)
        inputs.push_back(keyInput(VK_SHIFT, true));
    send(std::move(inputs));
}

void typeText(std::string_view text)
{
    // The list is complete before anything is sent, so a character without a key throws before any
    // of the text is typed. The text '21' makes four events.
    std::vector<INPUT> inputs;
    for (const char c : text) {
        inputs.push_back(keyInput(virtualKeyOf(c), false));
        inputs.push_back(keyInput(virtualKeyOf(c), true));
    }
    send(std::move(inputs));
}

void clickOn(HWND window)
{
    // A control cannot be brought to the front itself, so its top-level window is. Otherwise
    // another window could lie over the control and get the click.
    bringToFront(GetAncestor(window, GA_ROOT));
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        throw std::runtime_error("no such window to click");
    // A rectangle from 100,200 to 180,230 is clicked at 140,215. These are screen coordinates, as
    // GetWindowRect gives them and SetCursorPos takes them.
    const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The pointer is put in place first, in pixels, so that the press and
    // the release need no position of their own.
    const bool moved = waitUntil([&] {
        POINT at{};
        SetCursorPos(middle.x, middle.y);
        return GetCursorPos(&at) && at.x == middle.x && at.y == middle.y;
    });
    if (!moved)
        throw std::runtime_error("the pointer does not move");
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    INPUT release = press;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    send({press, release});
}

TrevnikProcess::TrevnikProcess(const std::string& exe, const std::string& workingFolder, int showCommand)
{
    create(exe, workingFolder, showCommand, 0);
}

// Starts the program through the host's env, so that the Wine loader begins with the given
// variables already in its host environment. The process created here is env and not Trevnik.exe,
// so its handles are closed and attach looks for the real one.
TrevnikProcess::TrevnikProcess(const std::string& exe, const std::string& workingFolder,
                               const std::wstring& environment)
{
    const std::string env = windowsPathOf("/usr/bin/env");
    wchar_t loader[MAX_PATH] = {};
    if (env.empty() || !GetEnvironmentVariableW(L"WINELOADER", loader, MAX_PATH))
        throw std::runtime_error("a program starts in a locale of the host's only under Wine");
    // Each argument as the host program gets it.
    std::wstring commandLine = L"env \"" + std::wstring(loader) + L"\" \"" + wideFromUtf8(exe) + L"\"";
    // The added null ends the block; the one after the last variable ends only that variable.
    std::wstring block = environment + L'\0';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION host{};
    if (!CreateProcessW(wideFromUtf8(env).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT, block.data(), wideFromUtf8(workingFolder).c_str(), &startup, &host))
        throw std::runtime_error("cannot start '" + exe + "' through env: error " + std::to_string(GetLastError()));
    CloseHandle(host.hThread);
    CloseHandle(host.hProcess);
    attach(exe);
}

// Finds the running program by its full path and fills m_info as CreateProcessW would, except for
// hThread, which stays null.
void TrevnikProcess::attach(const std::string& exe)
{
    const std::wstring path = wideFromUtf8(exe);
    const bool found = waitUntil([&] {
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return false;
        PROCESSENTRY32W process{};
        process.dwSize = sizeof process;
        for (BOOL more = Process32FirstW(snapshot, &process); more && !m_info.hProcess;
             more = Process32NextW(snapshot, &process)) {
            if (_wcsicmp(process.szExeFile, L"Trevnik.exe") != 0)
                continue;
            // These rights are what the other methods need: the query for the image path and exit
            // code, terminate for kill, and synchronize for waiting on the process.
            const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                              FALSE, process.th32ProcessID);
            wchar_t image[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            // The file name alone could belong to a Trevnik.exe started from another folder, so
            // the full path is compared, ignoring case.
            if (handle && QueryFullProcessImageNameW(handle, 0, image, &size) && _wcsicmp(image, path.c_str()) == 0) {
                m_info.hProcess = handle;
                m_info.dwProcessId = process.th32ProcessID;
            } else if (handle) {
                CloseHandle(handle);
            }
        }
        THREADENTRY32 thread{};
        thread.dwSize = sizeof thread;
        for (BOOL more = Thread32First(snapshot, &thread); more && m_info.hProcess && !m_info.dwThreadId;
             more = Thread32Next(snapshot, &thread)) {
            // The first thread listed for the process is taken. focus uses it until the main
            // window is known and its thread can be asked for instead.
            if (thread.th32OwnerProcessID == m_info.dwProcessId)
                m_info.dwThreadId = thread.th32ThreadID;
        }
        CloseHandle(snapshot);
        return m_info.hProcess != nullptr;
    });
    if (!found)
        throw std::runtime_error("no process of '" + exe + "' within 20 s");
}

TrevnikProcess::TrevnikProcess(const std::string& exe, const std::string& workingFolder,
                               const std::function<void(DWORD processId)>& beforeItRuns)
{
    // Suspended, so that beforeItRuns gets the process ID before the program has executed any of
    // its own code. The -1 leaves the show command unset.
    create(exe, workingFolder, -1, CREATE_SUSPENDED);
    try {
        beforeItRuns(m_info.dwProcessId);
    } catch (...) {
        // No destructor runs for an object whose constructor throws.
        TerminateProcess(m_info.hProcess, 99);
        CloseHandle(m_info.hThread);
        CloseHandle(m_info.hProcess);
        throw;
    }
    ResumeThread(m_info.hThread);
}

// Fills m_info, whose handles the destructor closes. A negative showCommand leaves the startup
// flag out, so the program gets no show command at all. The null environment means that it
// inherits the test's.
void TrevnikProcess::create(const std::string& exe, const std::string& workingFolder, int showCommand, DWORD flags)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (showCommand >= 0) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = WORD(showCommand);
    }
    // CreateProcessW may write to its command line, so it gets a modifiable string of its own. The
    // quotes keep a path with spaces together as one argument.
    std::wstring commandLine = L"\"" + wideFromUtf8(exe) + L"\"";
    if (!CreateProcessW(wideFromUtf8(exe).c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        wideFromUtf8(workingFolder).c_str(), &startup, &m_info))
        throw std::runtime_error("cannot start '" + exe + "': error " + std::to_string(GetLastError()));
}

TrevnikProcess::~TrevnikProcess()
{
    // A test that fails halfway must not leave the program running, where it would stay on the
    // screen and hold its files open.
    if (running())
        kill();
    // Null when the process was found by attach, which opens no thread handle.
    if (m_info.hThread)
        CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

// The window found is remembered while it exists, so only the first call normally waits. focus
// also reads m_mainWindow, and works from the thread ID in m_info until this has been called.
HWND TrevnikProcess::mainWindow()
{
    if (m_mainWindow && IsWindow(m_mainWindow))
        return m_mainWindow;
    const std::string& title = screens::mainWindowLayout().title;
    std::vector<HWND> found;
    if (!waitUntil([&] {
            found = windowsTitled(id(), title);
            std::erase_if(found, [](HWND w) { return !hasEveryControl(w, frmAppNames()); });
            // The wait also stops when the process ends, so that a crash at the start is reported
            // at once and not after the full time.
            return !found.empty() || !running();
        }) ||
        found.empty())
        throw std::runtime_error(running() ? "no window titled '" + title + "' within 20 s" + titlesOf(id())
                                           : "Trevnik.exe ended without showing its window");
    if (found.size() != 1)
        throw std::runtime_error(std::to_string(found.size()) + " windows titled '" + title + "'");
    m_mainWindow = found.front();
    return m_mainWindow;
}

std::vector<HWND> TrevnikProcess::frmInstWindows() const
{
    return windowsTitled(id(), screens::instructionsWindowLayout().title);
}

HWND TrevnikProcess::waitForFrmInst()
{
    std::vector<HWND> found;
    if (!waitUntil([&] {
            found = frmInstWindows();
            std::erase_if(found, [](HWND w) { return !hasEveryControl(w, frmInstNames()); });
            return !found.empty();
        }))
        throw std::runtime_error("no instructions window within 20 s");
    return found.front();
}

HWND TrevnikProcess::control(std::string_view name)
{
    const HWND child = controlOf(mainWindow(), frmAppNames(), name);
    if (!child)
        throw std::runtime_error("the main window has no child window for " + std::string(name));
    return child;
}

HWND TrevnikProcess::focus() const
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // GetGUIThreadInfo reports on another process's thread, whereas GetFocus would see only the
    // calling thread's own focus.
    const DWORD thread = m_mainWindow ? GetWindowThreadProcessId(m_mainWindow, nullptr) : m_info.dwThreadId;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// Turns the focused window back into a layout name: ID 103 of the main window gives index 3, the
// fourth name. Controls of the instructions window get the prefix 'FrmInst.', as names may occur
// in both forms. Anything else is described by class and title for the failure message.
std::string TrevnikProcess::focusName()
{
    const HWND focused = focus();
    if (!focused)
        return "no window";
    const HWND parent = GetParent(focused);
    const int index = GetDlgCtrlID(focused) - kFirstControlId;
    if (parent == mainWindow() && index >= 0 && std::size_t(index) < frmAppNames().size())
        return frmAppNames()[std::size_t(index)];
    const std::vector<HWND> inst = frmInstWindows();
    if (std::find(inst.begin(), inst.end(), parent) != inst.end() && index >= 0 &&
        std::size_t(index) < frmInstNames().size())
        return "FrmInst." + frmInstNames()[std::size_t(index)];
    return "a " + className(focused) + " window titled '" + topLevelTitle(focused) + "'";
}

::testing::AssertionResult TrevnikProcess::waitForFocusOn(std::string_view name)
{
    // Kept outside the condition so that the failure message can name the last place the focus was
    // seen.
    std::string now;
    if (waitUntil([&] { return (now = focusName()) == name; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the focus is on " << now << ", not on " << name;
}

// Takes a window with this title only if its class is #32770, the system's class for dialogs,
// since another window could have the same title. The text stays empty if no static control has
// any.
MessageDialog TrevnikProcess::waitForMessage(std::string_view title)
{
    MessageDialog dialog;
    if (!waitUntil([&] {
            for (HWND window : windowsTitled(id(), title))
                if (className(window) == "#32770")
                    dialog.window = window;
            return dialog.window != nullptr;
        }))
        throw std::runtime_error("no message box titled '" + std::string(title) + "' within 20 s");
    // The message is the one static control with text; the icon has none.
    for (HWND child = GetWindow(dialog.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (className(child) == "Static") {
            const std::string text = windowText(child);
            if (!text.empty())
                dialog.text = text;
        }
    }
    return dialog;
}

// Windows produces a paint message only when the thread's queue holds nothing else. Once the area
// marked here has been repainted, the program has therefore taken up the input that was queued
// before.
void TrevnikProcess::waitForInputHandled(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
    if (!waitUntil([&] { return !GetUpdateRect(window, nullptr, FALSE); }))
        throw std::runtime_error("the program did not get through its input within 20 s");
}

bool TrevnikProcess::running() const
{
    // A wait of zero returns at once and times out only while the process lives. This avoids the
    // exit code, where 259 can mean either still active or a real result.
    return WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

// On false the process is still running and exitCode is left as it was.
bool TrevnikProcess::waitForExit(DWORD& exitCode)
{
    if (WaitForSingleObject(m_info.hProcess, DWORD(kPatience.count())) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(m_info.hProcess, &exitCode);
    return true;
}

void TrevnikProcess::kill()
{
    TerminateProcess(m_info.hProcess, 99);
    // TerminateProcess returns before the process is gone, so this waits until its windows and
    // open files are released.
    WaitForSingleObject(m_info.hProcess, DWORD(kPatience.count()));
}

// The score file as expected, one line for each table from 2 to 12: table, right, wrong and the
// difference. Three right and one wrong for table 7 give '7,3,1,2' and a CR LF. The arrays are
// indexed by the table itself.
std::string Scores::fileBytes() const
{
    std::string bytes;
    for (std::size_t n = 2; n <= 12; ++n)
        bytes += std::to_string(n) + "," + std::to_string(correct[n]) + "," + std::to_string(incorrect[n]) + "," +
                 std::to_string(correct[n] - incorrect[n]) + "\r\n";
    return bytes;
}

::testing::AssertionResult cellsShow(TrevnikProcess& program, const Scores& scores)
{
    // Collects every cell that differs instead of stopping at the first, so one failure shows the
    // whole state. Names are built from column and table: LblS7 should show 2 after three right
    // answers and one wrong.
    std::string wrong;
    for (std::size_t n = 2; n <= 12; ++n) {
        const std::pair<char, int> cells[] = {{'C', scores.correct[n]},
                                              {'I', scores.incorrect[n]},
                                              {'S', scores.correct[n] - scores.incorrect[n]}};
        for (const auto& [column, value] : cells) {
            const std::string name = std::string("Lbl") + column + std::to_string(n);
            const std::string shown = program.text(name);
            if (shown != std::to_string(value))
                wrong += " " + name + " shows '" + shown + "', not " + std::to_string(value) + ";";
        }
    }
    if (wrong.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cells:" << wrong;
}

::testing::AssertionResult waitForCells(TrevnikProcess& program, const Scores& scores)
{
    // The outcome of the wait is dropped on purpose: the cells are compared once more so that a
    // failure lists what they show at the end.
    waitUntil([&] { return bool(cellsShow(program, scores)); });
    return cellsShow(program, scores);
}

// Translated in the test process, so it matches the program's words only while the test has the
// same language set, as with testing::speak.
std::string verdict(bool right)
{
    return platform::tr(right ? "That is correct. Well done!" : "That is not correct. Have another try.");
}

std::string spokenVerdict(bool right, int table, const Scores& scores)
{
    // Both arrays are indexed by the table number, so table must lie within them. With a score of
    // 2 for table 7, the English text ends in '7 times table score is 2.'
    const std::size_t t = std::size_t(table);
    return verdict(right) + " " +
           platform::trFormat("%1 times table score is %2.", std::to_string(table),
                              std::to_string(scores.correct[t] - scores.incorrect[t]));
}

::testing::AssertionResult waitForFile(const std::string& path, const std::string& bytes)
{
    std::string now = "(no file)";
    const bool same = waitUntil([&] {
        try {
            // A file that does not exist yet counts as a difference and not an error, so the wait
            // can begin before the program has saved.
            now = fileExists(path) ? readFileBytes(path) : "(no file)";
        } catch (const std::runtime_error&) {
            // Held for a moment by the save that renames it into place.
            return false;
        }
        return now == bytes;
    });
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path << " holds\n" << now << "\nnot\n" << bytes;
}

std::string shownQuestion(int multiplier, int table)
{
    return platform::trFormat("What is %1 * %2", std::to_string(multiplier), std::to_string(table));
}

// Replaces the written sign by the spoken word, so 3 and 7 give 'What is 3 times 7' in English.
// Both the sign and the word come from the catalog, as languages may write them differently.
std::string spokenQuestion(int multiplier, int table)
{
    std::string question = shownQuestion(multiplier, table);
    const std::string sign = platform::trContext("multiplication sign as written in the question", "*");
    const std::string word = platform::trContext("multiplication sign as spoken", "times");
    // The search goes on behind the inserted word, so a sign that occurs within that word is not
    // replaced again.
    for (std::size_t at = question.find(sign); at != std::string::npos; at = question.find(sign, at + word.size()))
        question.replace(at, sign.size(), word);
    return question;
}

// Builds the question for each pair from 0 to 20 and compares whole texts, which works in any
// language without knowing where its numbers stand. That is at most 441 tries. When nothing
// matches, both output values keep what they held, so a caller can poll with it until a question
// appears.
bool parseQuestion(const std::string& question, int& multiplier, int& table)
{
    // Any numbers the label might show, not only those the game should ask.
    for (int t = 0; t <= 20; ++t) {
        for (int m = 0; m <= 20; ++m) {
            if (spokenQuestion(m, t) == question) {
                multiplier = m;
                table = t;
                return true;
            }
        }
    }
    return false;
}

}  // namespace trevnik::testing
