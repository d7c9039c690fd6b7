// Trevnik.exe while another program holds its score file open, as a virus
// scanner, the search indexer or a sync client does for a moment after the
// file changes. The holder is this test's own handle, in a process other
// than the game's: a short hold is waited out unseen, a long one loses no
// answer, and no way out of the game leaves a count out of the file.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"
#include "screens/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::MessageDialog;
using testing::Scores;
using testing::TrevnikProcess;
using testing::waitUntil;

// The most permissive hold: others may still open the file to read, write or delete it. The
// long-hold test expects a save to be held up even by this, so a holder that shares everything is
// no easy case.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Compared word for word, so a change to the program's message must be made here too.
const char* const kSavedLater =
    "Another program is using the score file just now, so your score will be saved with your next answer.";
// This question and kSavedLater come in boxes of the same title, so only the text tells a test
// which of the two it has met.
const char* const kNotSavedYet = "Another program is using the score file, so your latest scores are not saved "
                                 "yet. Choose Retry to try again, or Cancel to go back to the game.";
const char* const kScoresInUse = "Another program is using the score file, so your scores cannot be read just "
                                 "now. Choose Retry to try again, or Cancel to close Trevnik.";

// Returns once the program has handled the message; false when it died.
bool handled(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    // The handler's own answer is dropped; only whether one came matters. The wait ends after
    // kPatience, counted in milliseconds, so false also means a handler still busy, for instance
    // one standing in a message box. Clicks expected to bring up a box are therefore posted
    // instead.
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, UINT(testing::kPatience.count()),
                               &result) != 0;
}

// Keeps a read handle on an existing file until release() or the end of its scope. The share mode
// says what other programs may do meanwhile: with 0 their attempts to open the file fail, this
// test's own reads included. It cannot be copied, since two holders would close one handle.
class FileHolder {
public:
    FileHolder(const std::string& path, DWORD share)
        : m_handle(CreateFileW(testing::wideFromUtf8(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    {
        // CreateFileW reports failure by this value, not by null. OPEN_EXISTING makes a missing
        // score file an error here instead of creating an empty one.
        if (m_handle == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot hold " + path + ": error " + std::to_string(GetLastError()));
    }
    ~FileHolder() { release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    void release()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        // Forgetting the handle lets the destructor run after a release by hand without closing it
        // a second time.
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// Starts each test with a score file already holding counts, and keeps two models of it: `saved`
// for the bytes on disk and `played` for what the game should show. During a hold `played` runs
// ahead; once a save gets through, the file must equal it.
class HeldFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing::haveDisplay());
        folder = testing::installTrevnik(scratch.path().string(), "Held scores");
        exe = folder + "\\Trevnik.exe";
        scoreFile = folder + "\\MultData.txt";
        // One right and one wrong answer, so that a file reset or rewritten from nothing would
        // differ from what is expected.
        saved.count(7, true);
        saved.count(7, false);
        testing::writeBytes(scoreFile, saved.fileBytes());
        played = saved;
    }

    std::unique_ptr<TrevnikProcess> start() { return std::make_unique<TrevnikProcess>(exe, scratch.path().string()); }

    // Poses a 7 times table question and types the right answer to it.
    void prepareAnswer(TrevnikProcess& program)
    {
        // Waiting for the click to be handled makes sure the question is posed before its label is
        // read.
        ASSERT_TRUE(handled(program.control("Cmd7"), BM_CLICK));
        int multiplier = 0;
        int table = 0;
        ASSERT_TRUE(testing::parseQuestion(program.text("LblQuestion"), multiplier, table));
        // The digits go straight to the box, whatever has the focus: for 8 times 7, '5' and then
        // '6'.
        for (const char digit : std::to_string(multiplier * table))
            ASSERT_TRUE(handled(program.control("TxtAnswer"), WM_CHAR, WPARAM(digit)));
        // Counted before the answer is submitted, so each call must be followed by a submit before
        // `played` is compared with anything.
        played.count(7, true);
    }

    // Submits without waiting: a message box may hold the handler up.
    void postSubmit(TrevnikProcess& program) { PostMessageW(program.control("CmdSubmit"), BM_CLICK, 0, 0); }

    // Every message box of the program, by title, open now.
    std::vector<HWND> openMessages(TrevnikProcess& program)
    {
        // A single look, with no waiting: an empty result means something only after the program
        // has finished handling what could open a box.
        std::vector<HWND> open;
        for (const char* title : {"Score not saved yet", "Scores in use", "Error", "Trevnik"})
            for (HWND window : testing::windowsTitled(program.id(), title))
                open.push_back(window);
        return open;
    }

    void press(const MessageDialog& dialog, int button)
    {
        const HWND control = GetDlgItem(dialog.window, button);
        ASSERT_NE(control, nullptr) << "the message box has no button " << button;
        PostMessageW(control, BM_CLICK, 0, 0);
        // The next box may bear the same title, so this one must be gone before a test waits for
        // another.
        EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog.window); })) << "the message box stays open";
    }

    // No temporary file is left beside the scores.
    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(testing::wideFromUtf8(folder)))
            names.push_back(testing::utf8FromWide(entry.path().filename().wstring()));
        // Directory order is unspecified; sorting makes the list comparable with kOnlyTheProgram,
        // which must itself stay in sorted order.
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::vector<std::string> kOnlyTheProgram{"MultData.txt", "Trevnik.exe"};

    testing::ScratchFolder scratch;
    std::string folder;
    std::string exe;
    std::string scoreFile;
    Scores saved;   // what the file held before the test
    Scores played;  // every count the player made
};

TEST_F(HeldFileTest, shortHoldAcrossASave_isWaitedOutWithoutAWord)
{
    const auto program = start();
    ASSERT_TRUE(testing::waitForCells(*program, saved));
    // Once with a holder that shares everything, once with one that shares nothing.
    for (const DWORD share : {kShareAll, DWORD(0)}) {
        SCOPED_TRACE("holder sharing " + std::to_string(share));
        prepareAnswer(*program);
        FileHolder holder(scoreFile, share);
        postSubmit(*program);
        Sleep(300);
        holder.release();
        EXPECT_TRUE(testing::waitForFile(scoreFile, played.fileBytes()));
        // A matching file alone does not show that the click's handler has returned. A box opened
        // by it would answer WM_NULL from its own message loop, and the next check would then find
        // it.
        ASSERT_TRUE(handled(program->mainWindow(), WM_NULL)) << "the answer is handled to its end";
        EXPECT_TRUE(openMessages(*program).empty());
        EXPECT_EQ(folderNames(), kOnlyTheProgram);
        saved = played;
    }
}

TEST_F(HeldFileTest, longHold_saysOnceTheScoreIsSavedLater_andTheNextAnswerSavesEveryCount)
{
    const auto program = start();
    ASSERT_TRUE(testing::waitForCells(*program, saved));
    FileHolder holder(scoreFile, kShareAll);
    prepareAnswer(*program);
    postSubmit(*program);
    const MessageDialog told = program->waitForMessage("Score not saved yet");
    EXPECT_EQ(told.text, kSavedLater);
    EXPECT_NE(GetDlgItem(told.window, IDOK), nullptr);
    press(told, IDOK);

    // Told once: the next answer during the hold comes back without a word.
    prepareAnswer(*program);
    const auto submitted = std::chrono::steady_clock::now();
    // Sent, not posted: a second message box would keep the handler from returning, and this would
    // fail.
    ASSERT_TRUE(handled(program->control("CmdSubmit"), BM_CLICK));
    // Reported, not judged: how long the child waits for a held answer.
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - submitted);
    RecordProperty("held_answer_ms", int(took.count()));
    std::printf("an answer during the hold took %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(openMessages(*program).empty());
    EXPECT_TRUE(testing::cellsShow(*program, played));
    // Readable during the hold only because the holder shares reading. The file still has one
    // right and one wrong for the 7 times table, while the game shows three right and one wrong.
    EXPECT_EQ(testing::readFileBytes(scoreFile), saved.fileBytes());
    EXPECT_EQ(folderNames(), kOnlyTheProgram);

    holder.release();
    // This third answer must bring the two held ones into the file with it: four right and one
    // wrong.
    prepareAnswer(*program);
    ASSERT_TRUE(handled(program->control("CmdSubmit"), BM_CLICK));
    EXPECT_TRUE(openMessages(*program).empty());
    EXPECT_TRUE(testing::waitForFile(scoreFile, played.fileBytes()));
    EXPECT_EQ(folderNames(), kOnlyTheProgram);
}

TEST_F(HeldFileTest, leavingDuringALongHold_asksAndEndsOnlyWithEveryCountInTheFile)
{
    struct Way {
        const char* name;
        bool byExitButton;
    };
    for (const Way way : {Way{"Save and Exit", true}, Way{"the close button", false}}) {
        SCOPED_TRACE(way.name);
        const auto program = start();
        ASSERT_TRUE(testing::waitForCells(*program, saved));
        FileHolder holder(scoreFile, 0);
        prepareAnswer(*program);
        postSubmit(*program);
        press(program->waitForMessage("Score not saved yet"), IDOK);

        // Posted, because the handler is expected to stop at a question that the test itself has
        // to answer.
        const auto leave = [&] {
            if (way.byExitButton)
                PostMessageW(program->control("CmdExit"), BM_CLICK, 0, 0);
            else
                PostMessageW(program->mainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
        };
        leave();
        MessageDialog asked = program->waitForMessage("Score not saved yet");
        EXPECT_EQ(asked.text, kNotSavedYet);
        press(asked, IDCANCEL);
        // Lets the program finish with the cancelled exit before the checks that it is still
        // running and visible.
        ASSERT_TRUE(handled(program->mainWindow(), WM_NULL));
        EXPECT_TRUE(program->running());
        EXPECT_TRUE(IsWindowVisible(program->mainWindow()));
        EXPECT_TRUE(testing::cellsShow(*program, played));

        leave();
        asked = program->waitForMessage("Score not saved yet");
        EXPECT_EQ(asked.text, kNotSavedYet);
        // Released while the question is still open. The old bytes read next show that the file's
        // becoming free saves nothing by itself: the save comes with Retry. The read has to follow
        // the release, as this holder shares nothing.
        holder.release();
        EXPECT_EQ(testing::readFileBytes(scoreFile), saved.fileBytes());
        press(asked, IDRETRY);
        // Starts as a failure, so that a code left unset cannot pass for 0.
        DWORD exitCode = 1;
        ASSERT_TRUE(program->waitForExit(exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_EQ(testing::readFileBytes(scoreFile), played.fileBytes());
        EXPECT_EQ(folderNames(), kOnlyTheProgram);
        // The second way out starts the program on the file this one left behind.
        saved = played;
    }
}

TEST_F(HeldFileTest, startDuringAShortExclusiveHold_showsTheScores)
{
    FileHolder holder(scoreFile, 0);
    const auto program = start();
    // Long enough for a game that did not wait for its scores to show its window.
    Sleep(1000);
    EXPECT_TRUE(testing::windowsTitled(program->id(), screens::mainWindowLayout().title).empty())
        << "the game was shown before its scores could be read";
    holder.release();
    EXPECT_TRUE(testing::waitForCells(*program, saved));
    EXPECT_TRUE(openMessages(*program).empty());
}

TEST_F(HeldFileTest, startDuringALongHold_asks_thenPlaysOnRetryOrEndsOnCancelWithTheFileUntouched)
{
    for (const int button : {IDRETRY, IDCANCEL}) {
        SCOPED_TRACE(button == IDRETRY ? "Retry" : "Cancel");
        FileHolder holder(scoreFile, 0);
        const auto program = start();
        const MessageDialog asked = program->waitForMessage("Scores in use");
        EXPECT_EQ(asked.text, kScoresInUse);
        EXPECT_TRUE(testing::windowsTitled(program->id(), screens::mainWindowLayout().title).empty());
        // For Retry the file is freed first, so that the new attempt can succeed; for Cancel it
        // stays held until the program has ended.
        if (button == IDRETRY)
            holder.release();
        press(asked, button);
        if (button == IDRETRY) {
            EXPECT_TRUE(testing::waitForCells(*program, saved));
            EXPECT_TRUE(openMessages(*program).empty());
            continue;
        }
        DWORD exitCode = 1;
        ASSERT_TRUE(program->waitForExit(exitCode));
        EXPECT_EQ(exitCode, 0u);
        // Needed before the read below, which the exclusive hold would refuse.
        holder.release();
        EXPECT_EQ(testing::readFileBytes(scoreFile), saved.fileBytes());
        EXPECT_EQ(folderNames(), kOnlyTheProgram);
    }
}

}  // namespace
}  // namespace trevnik
