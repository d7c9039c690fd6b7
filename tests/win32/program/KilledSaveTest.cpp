// Trevnik.exe answering as fast as it can is ended with TerminateProcess at
// random moments. After every kill the score file holds the whole table
// either as it stood before the answer in flight or as that answer left it,
// never a torn or empty file, and the next start shows exactly that.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace trevnik {
namespace {

using testing::Scores;
using testing::TrevnikProcess;

constexpr int kRounds = 100;
// A round answers for a random time up to this before it is killed: long
// enough for several saves, so most kills land inside one.
constexpr int kLongestRunMicroseconds = 40000;

unsigned chooseSeed()
{
    if (const char* given = std::getenv("TREVNIK_KILL_SEED"))
        return unsigned(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

// A message to the program that returns once it has been handled; false
// when the program died first.
bool handled(HWND window, UINT message, WPARAM wParam = 0)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, message, wParam, 0, SMTO_NORMAL, UINT(testing::kPatience.count()),
                               &result) != 0;
}

// Answers questions of the 7 times table, each right or wrong at random,
// until the program dies. `done` is what the program has saved; while a
// submission is in flight `inFlight` is what it is saving.
struct Controls {
    HWND cmd7;
    HWND submit;
    HWND answerBox;
    HWND question;
};

void answerUntilKilled(TrevnikProcess& program, const Controls& c, std::mt19937& random, Scores& done,
                       Scores& inFlight, bool& flying)
{
    const auto [cmd7, submit, answerBox, question] = c;
    for (;;) {
        if (!handled(cmd7, BM_CLICK))
            return;
        int multiplier = 0;
        int table = 0;
        try {
            if (!testing::parseQuestion(testing::windowText(question), multiplier, table) || table != 7) {
                ASSERT_FALSE(program.running()) << "no question of the 7 times table";
                return;
            }
        } catch (const std::runtime_error&) {
            return;
        }
        const bool right = std::bernoulli_distribution(0.5)(random);
        for (const char digit : std::to_string(right ? multiplier * 7 : multiplier * 7 + 3))
            if (!handled(answerBox, WM_CHAR, WPARAM(digit)))
                return;
        inFlight = done;
        inFlight.count(7, right);
        flying = true;
        if (!handled(submit, BM_CLICK))
            return;
        done = inFlight;
        flying = false;
    }
}

TEST(KilledSaveTest, killedWhileAnswering_leavesTheOldOrTheNewTableAndTheNextStartShowsIt)
{
    ASSERT_TRUE(testing::haveDisplay());
    const unsigned seed = chooseSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + "; TREVNIK_KILL_SEED=" + std::to_string(seed) +
                 " repeats the kill times");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runTime(0, kLongestRunMicroseconds);

    testing::ScratchFolder scratch;
    const std::string folder = testing::installTrevnik(scratch.path().string(), "Kid's 100% games");
    const std::string exe = folder + "\\Trevnik.exe";
    const std::string scoreFile = folder + "\\MultData.txt";

    Scores saved;
    int killedInFlight = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TrevnikProcess program(exe, scratch.path().string());
        program.frmApp();
        ASSERT_TRUE(testing::cellsShow(program, saved)) << "after the kill before";

        Scores done = saved;
        Scores inFlight;
        bool flying = false;
        const Controls controls{program.control("Cmd7"), program.control("CmdSubmit"),
                                program.control("TxtAnswer"), program.control("LblQuestion")};
        const auto delay = std::chrono::microseconds(runTime(random));
        {
            const std::jthread killer([&program, delay] {
                std::this_thread::sleep_for(delay);
                TerminateProcess(program.handle(), 77);
            });
            answerUntilKilled(program, controls, random, done, inFlight, flying);
        }
        ASSERT_EQ(WaitForSingleObject(program.handle(), DWORD(testing::kPatience.count())), WAIT_OBJECT_0);
        if (::testing::Test::HasFatalFailure())
            return;

        const std::string bytes = testing::readFileBytes(scoreFile);
        if (bytes == done.fileBytes()) {
            saved = done;
        } else {
            ASSERT_TRUE(flying && bytes == inFlight.fileBytes())
                << "killed after " << delay.count() << " us; the file holds\n"
                << bytes << "\nnot the saved table\n"
                << done.fileBytes() << (flying ? "\nnor the one in flight\n" + inFlight.fileBytes() : "");
            saved = inFlight;
        }
        killedInFlight += flying ? 1 : 0;
    }
    // The last kill's file, shown by one more start.
    TrevnikProcess program(exe, scratch.path().string());
    program.frmApp();
    EXPECT_TRUE(testing::cellsShow(program, saved));
    EXPECT_GT(saved.correct[7] + saved.incorrect[7], 0) << "no answer was ever saved";
    // Not a figure to meet: shows that the kills land inside saves at all.
    EXPECT_GT(killedInFlight, 0) << "no kill came while an answer was being judged and saved";
}

}  // namespace
}  // namespace trevnik
