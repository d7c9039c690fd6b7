// Trevnik.exe started again while its game is open, as a child who
// double-clicks the shortcut twice would: a later start of the same folder,
// however it is reached, ends with 0, makes no window and brings the open
// game forward without waiting out the guard; a copy elsewhere runs beside
// it; neither a terminated game nor an instructions window left open keeps
// the next start from playing.

#include "tests/win32/program/TrevnikProcess.h"

#include "platform/ScriptingShell.h"
#include "ui/win32/Win32GameGuard.h"
#include "tests/Fakes.h"
#include "screens/MainWindow.h"

#include <objbase.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace trevnik {
namespace {

using Clock = std::chrono::steady_clock;
using testing::bringToFront;
using testing::clickOn;
using testing::pressKey;
using testing::Scores;
using testing::TrevnikProcess;
using testing::typeText;
using testing::waitUntil;
using testing::wideFromUtf8;

// A start that waits the guard's wait for the open game's window out lives
// at least that long, however fast the machine; one that finds the window,
// or a free folder, is done long before.
constexpr auto kAnsweredWithin = std::chrono::milliseconds(ui::win32::kPublishWaitMs / 2);

const std::string& frmAppTitle()
{
    return screens::mainWindowLayout().title;
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(wideFromUtf8(folder)))
        names.push_back(testing::utf8FromWide(entry.path().filename().wstring()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string titleOf(HWND window)
{
    // Not WM_GETTEXT: the window's thread may be waiting for this one.
    wchar_t title[256];
    const int length = GetWindowTextW(window, title, int(std::size(title)));
    return testing::utf8FromWide(std::wstring(title, std::size_t(std::max(length, 0))));
}

// A window that another process made.
struct Made {
    DWORD processId = 0;  // 0: neither the window nor its thread was left to say whose it was
    bool child = false;
    std::string className;
    std::string title;
};

// The top-level windows by name, the child windows by their number.
std::string describe(const std::vector<Made>& windows)
{
    std::string text;
    std::size_t children = 0;
    for (const Made& w : windows) {
        if (w.child)
            ++children;
        else
            text += (text.empty() ? "" : ", ") + w.className + " '" + w.title + "'";
    }
    if (children)
        text += (text.empty() ? "" : " and ") + std::to_string(children) + " child windows";
    return text.empty() ? "no window" : text;
}

// Every window that the other processes make while this lives, heard through
// an out-of-context WinEvent hook for EVENT_OBJECT_CREATE: raised for each
// window a process makes, one destroyed at once included, so nothing that
// came and went between two looks at the screen is missed. Wine 8 raises no
// EVENT_OBJECT_SHOW at all. Wine hands each event to this thread while its
// maker waits, and drops it when this thread takes no messages then: so this
// one pumps from the moment it hooks for as long as a start is watched.
class WindowsMade {
public:
    WindowsMade()
    {
        if (s_listening)
            throw std::logic_error("one listener at a time");
        m_hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, onEvent, 0, 0,
                                 WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
        if (!m_hook)
            throw std::runtime_error("SetWinEventHook: error " + std::to_string(GetLastError()));
        s_listening = this;
        pump();
    }
    ~WindowsMade()
    {
        UnhookWinEvent(m_hook);
        s_listening = nullptr;
    }
    WindowsMade(const WindowsMade&) = delete;
    WindowsMade& operator=(const WindowsMade&) = delete;

    // Pumps until `done` holds; false when kPatience passed first.
    bool waitFor(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + testing::kPatience;
        for (;;) {
            pump();
            if (done()) {
                // What was raised just before is heard too.
                pump();
                return true;
            }
            if (Clock::now() > deadline)
                return false;
            MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }

    std::vector<Made> madeBy(DWORD processId) const
    {
        std::vector<Made> found;
        for (const Made& w : m_made)
            if (w.processId == processId || w.processId == 0)
                found.push_back(w);
        return found;
    }

private:
    static void pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    static void CALLBACK onEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD thread, DWORD)
    {
        if (!s_listening || object != OBJID_WINDOW || child != CHILDID_SELF)
            return;
        Made made;
        if (!GetWindowThreadProcessId(window, &made.processId)) {
            // Gone already, where events arrive after the fact: its thread
            // may still say whose it was.
            if (const HANDLE maker = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, thread)) {
                made.processId = GetProcessIdOfThread(maker);
                CloseHandle(maker);
            }
        }
        made.child = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
        made.className = testing::className(window);
        made.title = titleOf(window);
        s_listening->m_made.push_back(made);
    }

    static inline WindowsMade* s_listening = nullptr;
    HWINEVENTHOOK m_hook = nullptr;
    std::vector<Made> m_made;
};

// The job that this process puts itself in, once: it reports every process
// started from here as the process is made, however short its life.
HANDLE jobPort()
{
    static const HANDLE port = [] {
        const HANDLE job = CreateJobObjectW(nullptr, nullptr);
        const HANDLE created = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
        association.CompletionKey = job;
        association.CompletionPort = created;
        if (!job || !created ||
            !SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                                     sizeof association) ||
            !AssignProcessToJobObject(job, GetCurrentProcess()))
            throw std::runtime_error("cannot watch the processes started from here: error " +
                                     std::to_string(GetLastError()));
        return created;
    }();
    return port;
}

// The processes started from this one while this lives, each opened on a
// thread of its own as soon as the job reports it, before it can have run
// through a start: so one that has ended by the time it is looked for can
// still be asked for its program and its exit code.
class ProcessesStarted {
public:
    ProcessesStarted() : m_port(jobPort())
    {
        // The reports of earlier starts.
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED data = nullptr;
        while (GetQueuedCompletionStatus(m_port, &message, &key, &data, 0)) {
        }
        m_reader = std::thread([this] { read(); });
    }
    ~ProcessesStarted()
    {
        PostQueuedCompletionStatus(m_port, 0, kStop, nullptr);
        m_reader.join();
        for (const HANDLE process : m_started)
            if (process)
                CloseHandle(process);
    }
    ProcessesStarted(const ProcessesStarted&) = delete;
    ProcessesStarted& operator=(const ProcessesStarted&) = delete;

    // A started process whose program is named `name`, or null.
    HANDLE find(const std::wstring& name)
    {
        const std::lock_guard lock(m_mutex);
        for (const HANDLE process : m_started)
            if (process && _wcsicmp(std::filesystem::path(programOf(process)).filename().c_str(), name.c_str()) == 0)
                return process;
        return nullptr;
    }

    // The programs started, for a message.
    std::string programs()
    {
        const std::lock_guard lock(m_mutex);
        std::string text;
        for (const HANDLE process : m_started)
            text += (text.empty() ? "" : ", ") +
                    (process ? testing::utf8FromWide(programOf(process)) : std::string("(ended before it was seen)"));
        return text.empty() ? "nothing" : text;
    }

private:
    static constexpr ULONG_PTR kStop = 1;

    // Empty until the new process has got as far as to say.
    static std::wstring programOf(HANDLE process)
    {
        wchar_t path[MAX_PATH];
        DWORD size = MAX_PATH;
        return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
    }

    void read()
    {
        for (;;) {
            DWORD message = 0;
            ULONG_PTR key = 0;
            LPOVERLAPPED data = nullptr;
            if (!GetQueuedCompletionStatus(m_port, &message, &key, &data, INFINITE) || key == kStop)
                return;
            if (message != JOB_OBJECT_MSG_NEW_PROCESS)
                continue;
            const auto id = DWORD(reinterpret_cast<ULONG_PTR>(data));
            const HANDLE process =
                OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id);
            const std::lock_guard lock(m_mutex);
            m_started.push_back(process);
        }
    }

    HANDLE m_port;
    std::mutex m_mutex;
    std::vector<HANDLE> m_started;
    std::thread m_reader;
};

// A later start that has ended: how, how long after it was asked for, and
// the windows it made.
struct LaterStart {
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    Clock::duration took{};
    std::vector<Made> windows;
};

// Waits for a started process to end while `made` hears its windows.
LaterStart watch(WindowsMade& made, HANDLE process, Clock::time_point asked)
{
    LaterStart later;
    later.ended = made.waitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; });
    later.took = Clock::now() - asked;
    GetExitCodeProcess(process, &later.exitCode);
    later.windows = made.madeBy(GetProcessId(process));
    if (!later.ended)
        TerminateProcess(process, 99);
    return later;
}

// Started as the shell starts a shortcut that the player double-clicks. The
// shell resolves the link and starts its target itself: Wine's hands back
// no process, and a shell may start the target through a program of its
// own, so the Trevnik.exe it started is found among the processes started
// from here. The shell works on a thread of its own, so that this one takes
// the new process's window events all the while.
LaterStart startThroughShortcut(const std::string& shortcut)
{
    ProcessesStarted started;
    WindowsMade made;
    const std::wstring file = wideFromUtf8(shortcut);
    std::atomic<bool> returned = false;
    BOOL executed = FALSE;
    DWORD error = 0;
    const auto asked = Clock::now();
    std::thread shell([&] {
        const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"open";
        info.lpFile = file.c_str();
        info.nShow = SW_SHOWNORMAL;
        executed = ShellExecuteExW(&info);
        error = GetLastError();
        if (SUCCEEDED(apartment))
            CoUninitialize();
        returned = true;
    });
    HANDLE process = nullptr;
    made.waitFor([&] { return returned && (process = started.find(L"Trevnik.exe")); });
    shell.join();
    if (!executed) {
        ADD_FAILURE() << "the shell did not start " << shortcut << ": error " << error;
        return {};
    }
    if (!process) {
        ADD_FAILURE() << "the shell started no Trevnik.exe for " << shortcut << ", but " << started.programs();
        return {};
    }
    return watch(made, process, asked);
}

// Ended with 0, made no window, and found the open game's window without
// waiting the guard's wait out.
void expectAnswered(const LaterStart& later)
{
    EXPECT_EQ(later.exitCode, 0u);
    EXPECT_TRUE(later.windows.empty()) << "the later start made " << describe(later.windows);
    EXPECT_LT(later.took, kAnsweredWithin)
        << "the later start took " << std::chrono::duration_cast<std::chrono::milliseconds>(later.took).count()
        << " ms: it waited out the guard's wait for the open game's window";
}

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing::haveDisplay());
        folder = testing::installTrevnik(scratch.path().string(), "Kid's game");
        copyFolder = testing::installTrevnik(scratch.path().string(), "Copy of the game");
        scoreFile = folder + "\\MultData.txt";
    }

    std::unique_ptr<TrevnikProcess> start(const std::string& exe)
    {
        return std::make_unique<TrevnikProcess>(exe, scratch.path().string());
    }

    LaterStart startAgain(const std::string& exe)
    {
        WindowsMade made;
        const auto asked = Clock::now();
        TrevnikProcess later(exe, scratch.path().string());
        return watch(made, later.handle(), asked);
    }

    // Quorrin.lnk as "Create a desktop shortcut" makes it, in the scratch
    // folder rather than on the desktop.
    std::string makeShortcut()
    {
        const std::string shortcut = scratch.file("Quorrin.lnk");
        auto shell = platform::createScriptingShell();
        auto link = shell->createShortcut(shortcut);
        link->setDescription("Quorrin");
        link->setTargetPath(folder + "\\Trevnik.exe");
        link->setWindowStyle(3);
        link->setWorkingDirectory(scratch.path().string());
        link->save();
        return shortcut;
    }

    void chooseTable(TrevnikProcess& program, int table)
    {
        clickOn(program.control("Cmd" + std::to_string(table)));
        ASSERT_TRUE(program.waitForFocusOn("TxtAnswer"));
        ASSERT_TRUE(waitUntil([&] { return !program.text("LblQuestion").empty(); }));
    }

    // Typed into whatever has the focus, which must be the answer box of this
    // game: what it shows grows by the digits, and Enter counts them.
    void answerWrong(TrevnikProcess& program, int table)
    {
        const std::string answer = program.text("TxtAnswer") + "999";
        typeText("999");
        EXPECT_TRUE(waitUntil([&] { return program.text("TxtAnswer") == answer; }))
            << "the answer box shows '" << program.text("TxtAnswer") << "', not '" << answer << "'";
        pressKey(VK_RETURN);
        scores.count(table, false);
        // The cells answer only once the whole answer is handled, its save
        // included: a read of the file during the save would make Wine
        // refuse the rename over it.
        EXPECT_TRUE(testing::waitForCells(program, scores));
        EXPECT_TRUE(testing::waitForFile(scoreFile, scores.fileBytes()));
    }

    testing::ScratchFolder scratch;
    std::string folder;
    std::string copyFolder;
    std::string scoreFile;
    Scores scores;
};

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(GuardTest, laterStartOfTheFolder_endsWithZeroAndBringsItsGameForward)
{
    auto first = start(folder + "\\Trevnik.exe");
    const HWND mainWindow = first->mainWindow();
    chooseTable(*first, 7);
    answerWrong(*first, 7);

    // A copy in another folder is another game, and runs beside the first;
    // its windows are heard as they are made, as a later start's would be.
    std::unique_ptr<TrevnikProcess> copy;
    {
        WindowsMade made;
        copy = start(copyFolder + "\\Trevnik.exe");
        EXPECT_TRUE(made.waitFor([&] {
            const auto windows = testing::windowsTitled(copy->id(), frmAppTitle());
            return windows.size() == 1 && testing::hasEveryControl(windows.front(), testing::frmAppNames());
        }));
        const std::vector<Made> windows = made.madeBy(copy->id());
        EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](const Made& w) { return w.title == frmAppTitle(); }))
            << "the copy's main window was not heard as it was made; heard " << describe(windows);
    }
    const HWND copyWindow = copy->mainWindow();

    const std::string shortcut = makeShortcut();
    const std::string name = testing::utf8FromWide(std::filesystem::path(wideFromUtf8(folder)).filename().wstring());
    struct Start {
        const char* how;
        std::function<LaterStart()> run;
        bool minimised;
    };
    const Start starts[] = {
        {"from the same folder", [&] { return startAgain(folder + "\\Trevnik.exe"); }, false},
        {"through Quorrin.lnk, the game minimised", [&] { return startThroughShortcut(shortcut); }, true},
        {"with the folder in upper case", [&] { return startAgain(upperCase(folder) + "\\TREVNIK.EXE"); }, false},
        {"through '..', the game minimised",
         [&] { return startAgain(copyFolder + "\\..\\" + name + "\\Trevnik.exe"); }, true},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.how);
        if (s.minimised) {
            ShowWindow(mainWindow, SW_MINIMIZE);
            ASSERT_TRUE(waitUntil([&] { return IsIconic(mainWindow) != FALSE; }));
        }
        bringToFront(copyWindow);

        const LaterStart later = s.run();
        ASSERT_TRUE(later.ended) << "the later start still runs";
        expectAnswered(later);
        // In front, restored, and the focus back in the answer box: the next
        // answer typed is the first game's, which counts and saves it.
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == mainWindow; }));
        EXPECT_FALSE(IsIconic(mainWindow));
        EXPECT_TRUE(first->waitForFocusOn("TxtAnswer"));
        // Under Wine, keys typed before the restored window has handled what
        // the restore sent it can be lost.
        first->waitForInputHandled(mainWindow);
        answerWrong(*first, 7);
    }
    EXPECT_TRUE(testing::cellsShow(*first, scores));
    EXPECT_TRUE(copy->running());
    EXPECT_TRUE(testing::cellsShow(*copy, Scores{}));
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"MultData.txt", "Trevnik.exe"}));
}

TEST_F(GuardTest, afterTheGameIsTerminated_aStartRunsAtOnceWithEveryAnswerAndHoldsTheFolder)
{
    auto first = start(folder + "\\Trevnik.exe");
    first->mainWindow();
    chooseTable(*first, 5);
    answerWrong(*first, 5);
    answerWrong(*first, 5);
    first->kill();
    ASSERT_EQ(WaitForSingleObject(first->handle(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"MultData.txt", "Trevnik.exe"}));

    const auto asked = Clock::now();
    auto next = start(folder + "\\Trevnik.exe");
    const HWND mainWindow = next->mainWindow();
    const auto took = Clock::now() - asked;
    EXPECT_LT(took, kAnsweredWithin) << "its main window came after "
                                     << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                     << " ms: the start waited the guard's wait out before it played";
    EXPECT_TRUE(testing::waitForCells(*next, scores));
    chooseTable(*next, 5);
    answerWrong(*next, 5);

    // The folder is the new game's: a later start is answered by it.
    bringToFront(mainWindow);
    ShowWindow(mainWindow, SW_MINIMIZE);
    ASSERT_TRUE(waitUntil([&] { return IsIconic(mainWindow) != FALSE; }));
    const LaterStart later = startAgain(folder + "\\Trevnik.exe");
    ASSERT_TRUE(later.ended) << "the later start still runs";
    expectAnswered(later);
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == mainWindow && !IsIconic(mainWindow); }));
}

TEST_F(GuardTest, mainWindowClosedWithTheInstructionsOpen_aStartOpensItsOwnMainWindow)
{
    auto first = start(folder + "\\Trevnik.exe");
    const HWND mainWindow = first->mainWindow();
    clickOn(first->control("CmdInst"));
    first->waitForFrmInst();

    // As the title bar's close button does.
    PostMessageW(mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(waitUntil([&] { return testing::windowsTitled(first->id(), frmAppTitle()).empty(); }));
    EXPECT_FALSE(first->frmInstWindows().empty());
    EXPECT_TRUE(first->running()) << "the instructions window keeps the process running";

    auto next = start(folder + "\\Trevnik.exe");
    EXPECT_NE(next->mainWindow(), nullptr);
    EXPECT_TRUE(next->running());
}

}  // namespace
}  // namespace trevnik
