// The whole game on file operations that fail on purpose: the Nth file call
// of a save fails, once or from then on, for every N until the save gets
// through. Whatever fails, the old score file stays as it was, the player is
// told, the cells keep the new counts, no file stays open, and the next save
// once the faults stop writes the new state.

#include "platform/Error.h"
#include "platform/Random.h"
#include "quiz/Game.h"
#include "tests/FaultyFileOps.h"
#include "tests/Fakes.h"
#include "tests/reliability/Figures.h"
#include "tests/reliability/ScoreTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileOps;
using testing::Message;
using testing::ScoreTable;
using Mode = FaultyFileOps::Mode;

// Runs the game on fake controls but real files, with FaultyFileOps between them to make a chosen
// call fail. The tests raise the number of the failing call round by round, and a round in which
// nothing was injected shows that the operation needs fewer calls than that. After each round they
// compare the cells, the messages, the folder and the bytes of the score file with a tally of
// their own. Fault counters and call logs run on through a whole test, so each round works with
// differences.
const Message kUnspecified{"An unspecified error has occured. Please restart the game.", "Error", 16};

// Counts of tables 2 to 12, kept by the test beside the game.
struct Counts {
    // Index 0 is table 2, so table 7 is at index 5.
    long long correct[testing::kTables];
    long long incorrect[testing::kTables];

    ScoreTable table() const
    {
        ScoreTable t;
        for (int k = 0; k < testing::kTables; ++k)
            t.push_back({std::to_string(correct[k]), std::to_string(incorrect[k]),
                         std::to_string(correct[k] - incorrect[k])});
        return t;
    }
};

Counts startingCounts()
{
    Counts c{};
    for (int k = 0; k < testing::kTables; ++k) {
        // Gives the rows different counts, so that a row written in the wrong place shows up.
        // Table 7, at k = 5, starts with 53 correct and 25 incorrect, a difference of 28.
        c.correct[k] = 10 * k + 3;
        c.incorrect[k] = k * k;
    }
    return c;
}

const char* modeName(Mode mode) { return mode == Mode::Once ? "once" : "from then on"; }

// A set, because the order of a directory listing is unspecified. It also catches a temporary file
// that a save left behind.
std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class FaultInjectionTest : public ::testing::Test {
protected:
    // Can be called again within a test: the old game is destroyed before the form it was started
    // on. An error from startUp passes to the caller, and toolkit and files keep their messages
    // and counts from earlier starts.
    void start()
    {
        game = std::make_unique<quiz::Game>(
            toolkit, quiz::Services{files, random, [this] { return folder.path().string(); },
                                    [] { return std::string("Trevnik"); }});
        form = std::make_unique<testing::FakeForm>(testing::gameControlNames());
        game->startUp(*form);
    }

    std::string scoreFile() const { return folder.file("MultData.txt"); }

    testing::ScratchFolder folder;
    testing::FakeToolkit toolkit;
    platform::RandomGenerator random;
    // Declared before the game that refers to it, so it is destroyed after it; the same holds for
    // toolkit and random.
    FaultyFileOps files;
    std::unique_ptr<quiz::Game> game;
    std::unique_ptr<testing::FakeForm> form;
};

TEST_F(FaultInjectionTest, failedSubmissionKeepsTheOldFileAndTheNextSaveWritesTheNewState)
{
    int faults = 0;
    int saves = 0;
    for (const Mode mode : {Mode::Once, Mode::FromThenOn}) {
        SCOPED_TRACE(modeName(mode));
        Counts counts = startingCounts();
        testing::writeBytes(scoreFile(), testing::toText(counts.table()));
        start();
        game->chooseTable(7);
        const int row = 7 - quiz::kFirstTable;
        const std::string right = std::to_string(game->macros().ExpectedAnswer);
        const std::string wrong = std::to_string(game->macros().ExpectedAnswer + 1);

        // Odd rounds submit the right answer and even rounds the wrong one, so faults meet changes
        // in both columns. The question stays the same throughout, as only chooseTable above sets
        // it.
        for (int n = 1;; ++n) {
            SCOPED_TRACE("failing file call " + std::to_string(n));
            ASSERT_LT(n, 100) << "the save never got through";
            // Holds the state of the previous round, whose second save went through, so this
            // round's answer is the only difference between old and new.
            const std::string old = testing::readBytes(scoreFile());
            toolkit.messages.clear();
            const int injectedBefore = files.injected;
            const std::size_t firstCall = files.calls.size();

            files.failCall(n, mode);
            (*form)["TxtAnswer"].value = n % 2 ? right : wrong;
            game->submitAnswer();
            files.stopFaults();
            ++saves;
            // Counted before looking at the outcome, because an answer counts even when its save
            // fails.
            ++(n % 2 ? counts.correct[row] : counts.incorrect[row]);

            // Cells on screen hold the new counts whether or not the save failed.
            EXPECT_EQ(testing::cellsOf(*form), counts.table());
            EXPECT_TRUE(files.open.empty());
            EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"MultData.txt"});

            if (files.injected == injectedBefore) {
                // A save makes fewer than n file calls: it went through.
                EXPECT_TRUE(toolkit.messages.empty());
                EXPECT_EQ(testing::readBytes(scoreFile()), testing::toText(counts.table()));
                // Getting through at n = 1 would mean that the submission made no file call at
                // all.
                EXPECT_GT(n, 1);
                break;
            }
            faults += files.injected - injectedBefore;
            // One message for one submission, even when several calls failed in the second mode.
            ASSERT_EQ(toolkit.messages, std::vector<Message>{kUnspecified});

            // The first call that failed decides. Only a failed folder sync
            // comes after the rename: the file is then complete and new.
            const std::string failedCall = files.calls.at(firstCall + std::size_t(n) - 1);
            if (failedCall.rfind("syncFolder", 0) == 0)
                EXPECT_EQ(testing::readBytes(scoreFile()), testing::toText(counts.table()));
            else
                EXPECT_EQ(testing::readBytes(scoreFile()), old) << "after a failed " << failedCall;

            // The faults are gone: the next save writes what the cells show.
            game->macros().SaveScores();
            ++saves;
            EXPECT_EQ(testing::readBytes(scoreFile()), testing::toText(counts.table()));
        }
    }
    testing::reportFigures(std::to_string(faults) + " faults injected into " + std::to_string(saves) +
                           " submissions and saves");
}

TEST_F(FaultInjectionTest, failedFirstStartLeavesNoFileOrACompleteOne)
{
    int faults = 0;
    for (const Mode mode : {Mode::Once, Mode::FromThenOn}) {
        SCOPED_TRACE(modeName(mode));
        for (int n = 1;; ++n) {
            SCOPED_TRACE("failing file call " + std::to_string(n));
            ASSERT_LT(n, 100) << "the start never got through";
            // Makes every round a first start, even after a failed folder sync left a file.
            fs::remove(scoreFile());
            const int injectedBefore = files.injected;
            files.failCall(n, mode);
            bool failed = false;
            try {
                start();
            } catch (const platform::Error& error) {
                EXPECT_EQ(error.kind(), platform::ErrorKind::FileIo);
                failed = true;
            }
            files.stopFaults();
            EXPECT_TRUE(files.open.empty());
            // Holds both ways: a start fails if a fault was injected, and no fault passes
            // unnoticed.
            EXPECT_EQ(failed, files.injected > injectedBefore);
            if (!failed) {
                EXPECT_EQ(testing::cellsOf(*form), testing::defaultTable());
                break;
            }
            faults += files.injected - injectedBefore;
            // An empty folder is a good outcome: the start failed before the rename, and the next
            // one begins afresh.
            const auto left = entriesOf(folder.path());
            if (left.empty())
                continue;
            EXPECT_EQ(left, std::set<std::string>{"MultData.txt"});
            EXPECT_EQ(files.lastFault, "syncFolder");
            // An incomplete file gives no table, which never equals the default one.
            EXPECT_EQ(testing::parseCompleteFile(testing::readBytes(scoreFile())), testing::defaultTable());
        }
    }
    testing::reportFigures(std::to_string(faults) + " faults injected into first starts");
}

TEST_F(FaultInjectionTest, failedSaveAndExitEndsTheProgramWithTheLastAnswerKept)
{
    int faults = 0;
    Counts counts = startingCounts();
    testing::writeBytes(scoreFile(), testing::toText(counts.table()));
    start();
    game->chooseTable(3);
    (*form)["TxtAnswer"].value = std::to_string(game->macros().ExpectedAnswer);
    game->submitAnswer();
    // Table 3 is row 1, which goes from 13 correct to 14, with 1 incorrect.
    ++counts.correct[3 - quiz::kFirstTable];
    const std::string saved = testing::readBytes(scoreFile());
    ASSERT_EQ(saved, testing::toText(counts.table()));

    for (int n = 1; n <= 6; ++n) {  // every call of a save before its folder sync
        SCOPED_TRACE("failing file call " + std::to_string(n));
        // Each round ends its program, so it gets a toolkit and game of its own; otherwise an
        // earlier round's exit code could pass for this one's.
        testing::FakeToolkit exitToolkit;
        quiz::Game exiting(exitToolkit, quiz::Services{files, random, [this] { return folder.path().string(); },
                                                       [] { return std::string("Trevnik"); }});
        testing::FakeForm exitForm(testing::gameControlNames());
        exiting.startUp(exitForm);
        const int injectedBefore = files.injected;
        // Set only after startUp, whose own file calls would otherwise use up the count.
        files.failCall(n, Mode::Once);
        // Unlike submitAnswer, which reports a failed save itself, saveAndExit leaves the error to
        // runHandler, which shows it, ends the program with code 1 and returns false.
        EXPECT_FALSE(ui::runHandler(exitToolkit, [&] { exiting.saveAndExit(); }));
        files.stopFaults();
        faults += files.injected - injectedBefore;
        EXPECT_TRUE(exitToolkit.ended);
        EXPECT_EQ(exitToolkit.exitCode, 1);
        ASSERT_EQ(exitToolkit.messages.size(), 1u);
        // The box must give the cause of the fault, not the fixed text of kUnspecified.
        EXPECT_NE(exitToolkit.messages[0].text.find("injected"), std::string::npos) << exitToolkit.messages[0].text;
        EXPECT_EQ(testing::readBytes(scoreFile()), saved);
        EXPECT_TRUE(files.open.empty());
        EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"MultData.txt"});
    }
    testing::reportFigures(std::to_string(faults) + " faults injected into Save and Exit");
}

TEST_F(FaultInjectionTest, scoresThatCouldNotBeReadAreNeverSavedOver)
{
    const std::string stored = testing::toText(startingCounts().table());
    testing::writeBytes(scoreFile(), stored);
    files.failAlways("readPieces");
    start();
    // From here on a write would succeed, so only the game's own refusal can keep the file as it
    // was.
    files.stopFaults();
    EXPECT_EQ(files.injected, 1);
    // The file holds 3 for this cell; it stays blank rather than showing a count that was never
    // read.
    EXPECT_EQ((*form)["LblC2"].value, "");

    game->chooseTable(2);
    (*form)["TxtAnswer"].value = std::to_string(game->macros().ExpectedAnswer);
    game->submitAnswer();
    // The messages were not cleared after the start, so this also shows that the failed read
    // itself put up no box.
    EXPECT_EQ(toolkit.messages, std::vector<Message>{kUnspecified});
    EXPECT_EQ(testing::readBytes(scoreFile()), stored);

    // Leaving must not write either: the exit fails with code 1 and the stored bytes stay.
    EXPECT_FALSE(ui::runHandler(toolkit, [&] { game->saveAndExit(); }));
    EXPECT_TRUE(toolkit.ended);
    EXPECT_EQ(toolkit.exitCode, 1);
    EXPECT_EQ(testing::readBytes(scoreFile()), stored);
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"MultData.txt"});
    testing::reportFigures("1 fault injected into reading the scores at start-up");
}

}  // namespace
}  // namespace trevnik
