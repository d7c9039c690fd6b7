// Trevnik.exe started again while its game is open, as a child who
// double-clicks the shortcut twice would: a later start of the same folder,
// however it is reached, ends with 0 and brings the open game forward; a copy
// elsewhere runs beside it; neither a terminated game nor an instructions
// window left open keeps the next start from playing.

#include "tests/win32/program/TrevnikProcess.h"

#include "platform/ScriptingShell.h"
#include "tests/Fakes.h"
#include "windows/FrmApp.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::bringToFront;
using testing::clickOn;
using testing::pressKey;
using testing::Scores;
using testing::TrevnikProcess;
using testing::typeText;
using testing::waitUntil;
using testing::wideFromUtf8;

const std::string& frmAppTitle()
{
    return windows::frmAppLayout().title;
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(wideFromUtf8(folder)))
        names.push_back(testing::utf8FromWide(entry.path().filename().wstring()));
    std::sort(names.begin(), names.end());
    return names;
}

// A later start that has ended: how, and whether it ever showed a main window.
struct LaterStart {
    DWORD exitCode = STILL_ACTIVE;
    bool ended = false;
    bool showedAWindow = false;
};

// Waits for a started process to end, looking for a main window of its own
// all the while.
LaterStart watch(HANDLE process)
{
    LaterStart later;
    const DWORD id = GetProcessId(process);
    later.ended = waitUntil([&] {
        if (!testing::windowsTitled(id, frmAppTitle()).empty())
            later.showedAWindow = true;
        return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    });
    GetExitCodeProcess(process, &later.exitCode);
    return later;
}

std::set<DWORD> trevnikProcesses()
{
    std::set<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, L"Trevnik.exe") == 0)
            ids.insert(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

// Started as the shell starts a shortcut that the player double-clicks. The
// shell resolves the link and starts its target itself, handing back no
// process, so the new one is found among the running programs.
LaterStart startThroughShortcut(const std::string& shortcut)
{
    const std::set<DWORD> before = trevnikProcesses();
    const std::wstring file = wideFromUtf8(shortcut);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        ADD_FAILURE() << "the shell did not start " << shortcut << ": error " << GetLastError();
        return {};
    }
    HANDLE process = info.hProcess;
    if (!process) {
        DWORD id = 0;
        waitUntil([&] {
            for (DWORD p : trevnikProcesses()) {
                if (!before.count(p))
                    id = p;
            }
            return id != 0;
        });
        process = id ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, id)
                     : nullptr;
        if (!process) {
            ADD_FAILURE() << "no new Trevnik.exe to be found after starting " << shortcut;
            return {};
        }
    }
    const LaterStart later = watch(process);
    if (!later.ended)
        TerminateProcess(process, 99);
    CloseHandle(process);
    return later;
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
        TrevnikProcess later(exe, scratch.path().string());
        return watch(later.handle());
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
    const HWND frmApp = first->frmApp();
    chooseTable(*first, 7);
    answerWrong(*first, 7);

    // A copy in another folder is another game, and runs beside the first.
    auto copy = start(copyFolder + "\\Trevnik.exe");
    const HWND copyWindow = copy->frmApp();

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
            ShowWindow(frmApp, SW_MINIMIZE);
            ASSERT_TRUE(waitUntil([&] { return IsIconic(frmApp) != FALSE; }));
        }
        bringToFront(copyWindow);

        const LaterStart later = s.run();
        ASSERT_TRUE(later.ended) << "the later start still runs";
        EXPECT_EQ(later.exitCode, 0u);
        EXPECT_FALSE(later.showedAWindow);
        // In front, restored, and the focus back in the answer box: the next
        // answer typed is the first game's, which counts and saves it.
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == frmApp; }));
        EXPECT_FALSE(IsIconic(frmApp));
        EXPECT_TRUE(first->waitForFocusOn("TxtAnswer"));
        // Under Wine, keys typed before the restored window has handled what
        // the restore sent it can be lost.
        first->waitForInputHandled(frmApp);
        answerWrong(*first, 7);
    }
    EXPECT_TRUE(testing::cellsShow(*first, scores));
    EXPECT_TRUE(copy->running());
    EXPECT_TRUE(testing::cellsShow(*copy, Scores{}));
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"MultData.txt", "Trevnik.exe"}));
}

TEST_F(GuardTest, afterTheGameIsTerminated_aStartRunsAtOnceWithEveryAnswer)
{
    auto first = start(folder + "\\Trevnik.exe");
    first->frmApp();
    chooseTable(*first, 5);
    answerWrong(*first, 5);
    answerWrong(*first, 5);
    first->kill();
    ASSERT_EQ(WaitForSingleObject(first->handle(), 20000), WAIT_OBJECT_0);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"MultData.txt", "Trevnik.exe"}));

    auto next = start(folder + "\\Trevnik.exe");
    next->frmApp();
    EXPECT_TRUE(testing::waitForCells(*next, scores));
    chooseTable(*next, 5);
    answerWrong(*next, 5);
}

TEST_F(GuardTest, mainWindowClosedWithTheInstructionsOpen_aStartOpensItsOwnMainWindow)
{
    auto first = start(folder + "\\Trevnik.exe");
    const HWND frmApp = first->frmApp();
    clickOn(first->control("CmdInst"));
    first->waitForFrmInst();

    // As the title bar's close button does.
    PostMessageW(frmApp, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(waitUntil([&] { return testing::windowsTitled(first->id(), frmAppTitle()).empty(); }));
    EXPECT_FALSE(first->frmInstWindows().empty());
    EXPECT_TRUE(first->running()) << "the instructions window keeps the process running";

    auto next = start(folder + "\\Trevnik.exe");
    EXPECT_NE(next->frmApp(), nullptr);
    EXPECT_TRUE(next->running());
}

}  // namespace
}  // namespace trevnik
