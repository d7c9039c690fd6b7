// The game while another program holds the score file past the file
// operations' own waiting: no count is lost, the player is told once, and
// no way out of the game leaves a count out of the file.

#include "Fakes.h"
#include "FaultyFileOps.h"

#include "platform/Random.h"
#include "platform/TextFile.h"
#include "quiz/Game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace trevnik {
namespace {

using testing::FakeForm;
using testing::FakeToolkit;
using testing::FaultyFileOps;
using testing::Message;
using testing::readBytes;
using testing::ScratchFolder;
using testing::writeBytes;

// 3 right and 1 wrong answer of the 7 times table.
const std::string kPlayedFile =
    "2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n7,3,1,2\r\n8,0,0,0\r\n9,0,0,0\r\n"
    "10,0,0,0\r\n11,0,0,0\r\n12,0,0,0\r\n";

// A notice with no question in it: play goes on, and the count waits in memory for the next save
// that goes through.
const Message kSavedLater{
    "Another program is using the score file just now, so your score will be saved with your next answer.",
    "Score not saved yet", ui::kInformation};
// Asked by both ways out of the game, mayClose and saveAndExit, while a count is missing from the
// file. Cancel keeps the game open with its counts.
const Message kNotSavedYet{"Another program is using the score file, so your latest scores are not saved yet. "
                           "Choose Retry to try again, or Cancel to go back to the game.",
                           "Score not saved yet", ui::kRetryCancel | ui::kExclamation};
// Asked by startUp when the scores cannot be read. Cancel ends the program with exit code 0,
// before anything is written.
const Message kScoresInUse{"Another program is using the score file, so your scores cannot be read just now. "
                           "Choose Retry to try again, or Cancel to close Trevnik.",
                           "Scores in use", ui::kRetryCancel | ui::kExclamation};

// Runs the real game on a real score file in a scratch folder, with a fake form and toolkit.
// Faults are injected between the game and the disk, so the tests can compare what the screen
// shows with what the file holds.
class HeldScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file has to be there before startUp reads it; the counts that the tests expect all
        // build on its 3 right and 1 wrong.
        writeBytes(scoreFile(), kPlayedFile);
        // Busy is the kind of failure for the whole fixture. Tests of lasting failures set FileIo
        // instead before they make the rename fail.
        files.faultKind = platform::ErrorKind::FileBusy;
    }

    // Kept out of SetUp so that a test can call hold() first and meet the busy file during
    // startUp.
    void start()
    {
        game = std::make_unique<quiz::Game>(
            toolkit, quiz::Services{files, random, [this] { return folder.path().string(); },
                                    [] { return std::string("Trevnik"); }});
        game->startUp(form);
    }

    // While held, the save's rename and any reading fail as Windows fails
    // them once its waiting is over.
    void hold()
    {
        // The rename is the save's last step over the old file, so when it fails the score file
        // keeps its former bytes.
        files.failAlways("rename");
        files.failAlways("readPieces");
    }
    // Ends the faults of both operations at once; from here on saves and reads reach the disk
    // again.
    void release() { files.stopFaults(); }

    void answer(bool right)
    {
        // A wrong answer is one more than the right one: for 3 * 7 it types 22 instead of 21. The
        // question stays the same after an answer, so several calls can follow one chooseTable.
        form["TxtAnswer"].value = std::to_string(game->macros().ExpectedAnswer + (right ? 0 : 1));
        game->submitAnswer();
    }

    // The eleven lines, the 7 times table's with these counts.
    static std::string fileWith(int correct, int incorrect)
    {
        std::string bytes = kPlayedFile;
        const std::string line = "7," + std::to_string(correct) + "," + std::to_string(incorrect) + "," +
                                 std::to_string(correct - incorrect) + "\r\n";
        // The 9 is the length of the replaced line, seven characters and its CR LF. With 5 and 3
        // the line becomes 7,5,3,2, the last number being the score, right minus wrong.
        return bytes.replace(bytes.find("7,3,1,2\r\n"), 9, line);
    }

    // Only the score file: no temporary file left behind.
    std::vector<std::string> folderNames() const
    {
        // The iterator gives names in no particular order, which does not matter while the tests
        // expect a single name.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string scoreFile() const { return folder.file("MultData.txt"); }

    ScratchFolder folder;
    FakeToolkit toolkit;
    FakeForm form{testing::gameControlNames()};
    // Stands between the game and the disk: it passes operations on until a test names one that
    // shall fail.
    FaultyFileOps files;
    platform::RandomGenerator random;
    // Declared last, so it is destroyed first, while the folder, toolkit, form and files it was
    // given still exist.
    std::unique_ptr<quiz::Game> game;
};

TEST_F(HeldScoreFileTest, answersDuringAHoldStayOnScreen_thePlayerIsToldOnce_andTheNextSaveHoldsThemAll)
{
    start();
    game->chooseTable(7);
    hold();
    // Right, wrong, right on top of 3 and 1 makes 5 right and 2 wrong, score 3. All three saves
    // fail, but only the first one is told.
    answer(true);
    answer(false);
    answer(true);
    EXPECT_EQ(toolkit.messages, std::vector<Message>{kSavedLater});
    EXPECT_EQ(form["LblFeedback"].value, "That is correct. Well done!");
    EXPECT_EQ(form["LblC7"].value, "5");
    EXPECT_EQ(form["LblI7"].value, "2");
    EXPECT_EQ(form["LblS7"].value, "3");
    EXPECT_EQ(readBytes(scoreFile()), kPlayedFile);
    // Each failed save has to clear away its own temporary file, or three of them would be lying
    // here.
    EXPECT_EQ(folderNames(), std::vector<std::string>{"MultData.txt"});

    release();
    // This one save carries all four answers: 5 right and 3 wrong. The message count stays at one,
    // since success is not announced.
    answer(false);
    EXPECT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(readBytes(scoreFile()), fileWith(5, 3));

    // A save went through since: a new hold is told again, once.
    hold();
    answer(true);
    answer(true);
    // The list runs over the whole test: one notice for the first hold and one for the second,
    // though two answers fell into it.
    EXPECT_EQ(toolkit.messages, (std::vector<Message>{kSavedLater, kSavedLater}));
    EXPECT_EQ(readBytes(scoreFile()), fileWith(5, 3));
}

TEST_F(HeldScoreFileTest, otherFailuresOfTheSaveKeepTheirMessage)
{
    start();
    game->chooseTable(7);
    // Set after the start, so only the save meets this kind. It must not be taken for a file in
    // use, and the answer still counts on screen.
    files.faultKind = platform::ErrorKind::FileIo;
    files.failAlways("rename");
    answer(true);
    const Message unspecified{"An unspecified error has occured. Please restart the game.", "Error", 16};
    EXPECT_EQ(toolkit.messages, std::vector<Message>{unspecified});
    EXPECT_EQ(form["LblC7"].value, "4");
}

// Save and Exit and the window's close button, while counts are not in the
// file and the file stays held.
struct LeavingCase {
    const char* name;
    bool byExitButton;
    // The buttons pressed, in order. A question beyond the end of the list counts as cancelled.
    std::vector<int> answers;
    bool releaseOnRetry;  // the hold ends while the question is open
    bool leaves;
    // How often the question must appear: once for the first failed save, and once more for each
    // Retry that finds the file still held.
    int questions;
};

// Plays each case through the same steps; only the way out, the buttons pressed and the end of the
// hold differ.
class LeavingDuringAHoldTest : public HeldScoreFileTest, public ::testing::WithParamInterface<LeavingCase> {
protected:
    // Whether the game let the player go.
    bool leave()
    {
        // The close button asks the game for permission and gets a yes or no, while Save and Exit
        // ends the toolkit itself. Both come down to one bool here.
        if (!GetParam().byExitButton)
            return game->mayClose();
        game->saveAndExit();
        // An exit code means something only once the program has ended; then it must be 0.
        EXPECT_TRUE(!toolkit.ended || toolkit.exitCode == 0);
        return toolkit.ended;
    }
};

TEST_P(LeavingDuringAHoldTest, asksAndNeverLeavesACountOutOfTheFile)
{
    const LeavingCase& c = GetParam();
    start();
    game->chooseTable(7);
    hold();
    answer(true);
    // Drops the notice that the failed answer gave, so that only the questions of leaving are
    // counted below.
    toolkit.messages.clear();
    toolkit.answers = c.answers;
    // The hook runs while the question is open, so the save that follows Retry finds the file
    // free.
    if (c.releaseOnRetry)
        toolkit.onRetryQuestion = [this] { release(); };

    EXPECT_EQ(leave(), c.leaves);
    EXPECT_EQ(toolkit.messages, std::vector<Message>(std::size_t(c.questions), kNotSavedYet));
    // Leaving is allowed only with the held answer in the file, 4 right and 1 wrong. Staying must
    // leave the old bytes.
    EXPECT_EQ(readBytes(scoreFile()), c.leaves ? fileWith(4, 1) : kPlayedFile);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"MultData.txt"});
    if (c.leaves)
        return;

    // Back in the game, nothing was lost: the next answer saves both.
    release();
    toolkit.onRetryQuestion = nullptr;
    // The held right answer and this wrong one arrive together, turning 3 and 1 into 4 and 2.
    answer(false);
    EXPECT_EQ(readBytes(scoreFile()), fileWith(4, 2));
}

// In the case retried twice, the first try and both retries fail, which makes three questions; the
// third finds no button left in the list and counts as Cancel.
INSTANTIATE_TEST_SUITE_P(
    Holds, LeavingDuringAHoldTest,
    ::testing::Values(LeavingCase{"exitCancelled", true, {ui::kCancel}, false, false, 1},
                      LeavingCase{"exitRetriedTwiceThenCancelled", true, {ui::kRetry, ui::kRetry}, false, false, 3},
                      LeavingCase{"exitRetriedAfterTheHold", true, {ui::kRetry}, true, true, 1},
                      LeavingCase{"closeCancelled", false, {ui::kCancel}, false, false, 1},
                      LeavingCase{"closeRetriedAfterTheHold", false, {ui::kRetry}, true, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeldScoreFileTest, withEveryCountSavedTheWindowClosesWithoutTouchingTheFile)
{
    start();
    game->chooseTable(7);
    answer(true);
    hold();
    // Forgets the calls of the start and the answer, so that the list shows what mayClose alone
    // does.
    files.calls.clear();
    EXPECT_TRUE(game->mayClose());
    EXPECT_TRUE(files.calls.empty());
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST_F(HeldScoreFileTest, withEveryCountSavedSaveAndExitSavesOnceMoreAsBefore)
{
    start();
    hold();
    // Caught by hand because the kind matters as well as the throw. With no count unsaved there is
    // no question to ask, so the busy error itself comes out.
    try {
        game->saveAndExit();
        ADD_FAILURE() << "saved through a held file";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.kind(), platform::ErrorKind::FileBusy);
    }
    EXPECT_FALSE(toolkit.ended);
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST_F(HeldScoreFileTest, unsavedCountsAndAFileThatRefusesForGoodLeaveWithThatError)
{
    start();
    game->chooseTable(7);
    files.faultKind = platform::ErrorKind::FileIo;
    files.failAlways("rename");
    answer(true);
    toolkit.messages.clear();
    // Asking again could not help: the error ends the program with its reason.
    EXPECT_THROW(game->mayClose(), platform::Error);
    // The count is still unsaved after the first refusal, so the other way out meets the same
    // error.
    EXPECT_THROW(game->saveAndExit(), platform::Error);
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST_F(HeldScoreFileTest, startDuringAHoldAsks_andCancelEndsWithTheFileUntouched)
{
    hold();
    start();
    // No buttons were given, so the single question is cancelled.
    EXPECT_EQ(toolkit.messages, std::vector<Message>{kScoresInUse});
    EXPECT_TRUE(toolkit.ended);
    EXPECT_EQ(toolkit.exitCode, 0);
    EXPECT_EQ(readBytes(scoreFile()), kPlayedFile);
    EXPECT_EQ(folderNames(), std::vector<std::string>{"MultData.txt"});
}

// The program's folder refuses the save; everything else is the files'.
class ClosedProgramFolder final : public platform::FileOps {
public:
    // The wrapped operations are kept by reference, so hold() and release() on the fixture's files
    // still reach a game that uses this class.
    ClosedProgramFolder(platform::FileOps& files, std::string folder) : m_files(files), m_folder(std::move(folder)) {}

    void readPieces(const std::string& path, const std::function<bool(std::string_view)>& take) override
    {
        m_files.readPieces(path, take);
    }
    bool isRegularFile(const std::string& path) override { return m_files.isRegularFile(path); }
    Handle create(const std::string& path) override { return m_files.create(path); }
    void write(Handle file, std::string_view bytes) override { m_files.write(file, bytes); }
    void flush(Handle file) override { m_files.flush(file); }
    void sync(Handle file) override { m_files.sync(file); }
    void close(Handle file) override { m_files.close(file); }
    void rename(const std::string& from, const std::string& to) override { m_files.rename(from, to); }
    void syncFolder(const std::string& folder) override { m_files.syncFolder(folder); }
    void remove(const std::string& path) noexcept override { m_files.remove(path); }
    bool canReplace(const std::string& path) override
    {
        // Refuses only files lying directly in the folder. For folder/user/MultData.txt the parent
        // is folder/user, so the wrapped operations decide.
        return std::filesystem::path(path).parent_path() != m_folder && m_files.canReplace(path);
    }

private:
    platform::FileOps& m_files;
    std::string m_folder;
};

TEST_F(HeldScoreFileTest, firstStartInAClosedFolderDuringAHold_copiesTheScoresOnceTheHoldEnds)
{
    // Taken for scores that cannot be read, they would be played on beside
    // the program, where no answer can be saved.
    const std::string user = folder.file("user");
    ClosedProgramFolder closed(files, folder.path().string());
    hold();
    toolkit.answers = {ui::kRetry};
    toolkit.onRetryQuestion = [this] { release(); };
    // The fifth service names the folder to play in when the program's own refuses saves; it
    // creates that folder when asked.
    game = std::make_unique<quiz::Game>(toolkit, quiz::Services{closed, random,
                                                                [this] { return folder.path().string(); },
                                                                [] { return std::string("Trevnik"); },
                                                                [&] {
                                                                    std::filesystem::create_directories(user);
                                                                    return user;
                                                                }});
    game->startUp(form);
    EXPECT_EQ(toolkit.messages, std::vector<Message>{kScoresInUse});
    EXPECT_EQ(form["LblC7"].value, "3");
    // The copy is byte for byte, made after the Retry that found the hold ended.
    EXPECT_EQ(readBytes(user + "/MultData.txt"), kPlayedFile);
    game->chooseTable(7);
    answer(true);
    EXPECT_EQ(readBytes(user + "/MultData.txt"), fileWith(4, 1));
    // From now on only the user's copy changes; the program's file keeps its 3 and 1.
    EXPECT_EQ(readBytes(scoreFile()), kPlayedFile);
}

TEST_F(HeldScoreFileTest, startDuringAHoldRetriedUntilItEndsShowsTheScores)
{
    hold();
    toolkit.answers = {ui::kRetry, ui::kRetry};
    int questions = 0;
    toolkit.onRetryQuestion = [&] {
        // The first Retry comes while the file is still held and leads to a second question.
        // During that one the hold ends, so the second Retry reads the scores.
        if (++questions == 2)
            release();
    };
    start();
    EXPECT_EQ(toolkit.messages, std::vector<Message>(2, kScoresInUse));
    EXPECT_FALSE(toolkit.ended);
    EXPECT_EQ(form["LblC7"].value, "3");
    EXPECT_EQ(form["LblI7"].value, "1");
    EXPECT_EQ(form["LblS7"].value, "2");

    game->chooseTable(7);
    answer(true);
    EXPECT_EQ(readBytes(scoreFile()), fileWith(4, 1));
}

}  // namespace
}  // namespace trevnik
