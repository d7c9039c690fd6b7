// Trevnik.exe answering as fast as it can is ended with TerminateProcess at
// random moments while it judges and saves an answer. After every kill the
// score file holds the whole table either as it stood before that answer or
// as the answer left it, never a torn or empty file, and the next start shows
// exactly that.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <stdexcept>

namespace trevnik {
namespace {

using Clock = std::chrono::steady_clock;
using testing::Scores;
using testing::TrevnikProcess;

constexpr int kRounds = 100;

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

// Plays the 7 times table on a running program by messages, as fast as it
// answers them.
class Player {
public:
    explicit Player(TrevnikProcess& program)
        : m_cmd7(program.control("Cmd7")),
          m_submit(program.control("CmdSubmit")),
          m_answer(program.control("TxtAnswer")),
          m_question(program.control("LblQuestion"))
    {
    }

    // Poses a question and types an answer to it, right or wrong at random;
    // returns the answer's verdict.
    bool prepare(std::mt19937& random)
    {
        if (!handled(m_cmd7, BM_CLICK))
            throw std::runtime_error("the program died choosing a table");
        int multiplier = 0;
        int table = 0;
        const std::string question = testing::windowText(m_question);
        if (!testing::parseQuestion(question, multiplier, table) || table != 7)
            throw std::runtime_error("the question is '" + question + "'");
        const bool right = std::bernoulli_distribution(0.5)(random);
        for (const char digit : std::to_string(right ? multiplier * 7 : multiplier * 7 + 3))
            if (!handled(m_answer, WM_CHAR, WPARAM(digit)))
                throw std::runtime_error("the program died while an answer was typed");
        return right;
    }

    // Submits and returns once the answer is judged and saved: how long
    // that took.
    Clock::duration submit()
    {
        const auto start = Clock::now();
        if (!handled(m_submit, BM_CLICK))
            throw std::runtime_error("the program died judging an answer");
        return Clock::now() - start;
    }

    void postSubmit() { PostMessageW(m_submit, BM_CLICK, 0, 0); }

private:
    HWND m_cmd7;
    HWND m_submit;
    HWND m_answer;
    HWND m_question;
};

TEST(KilledSaveTest, killedWhileAnswering_leavesTheOldOrTheNewTableAndTheNextStartShowsIt)
{
    ASSERT_TRUE(testing::haveDisplay());
    const unsigned seed = chooseSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + "; TREVNIK_KILL_SEED=" + std::to_string(seed) +
                 " repeats the choices of answers and kill times");
    std::mt19937 random(seed);

    testing::ScratchFolder scratch;
    const std::string folder = testing::installTrevnik(scratch.path().string(), "Kid's 100% games");
    const std::string exe = folder + "\\Trevnik.exe";
    const std::string scoreFile = folder + "\\MultData.txt";

    Scores saved;
    int keptOld = 0;
    int keptNew = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TrevnikProcess program(exe, scratch.path().string());
        program.mainWindow();
        ASSERT_TRUE(testing::cellsShow(program, saved)) << "after the kill before";

        // A few answers judged to the end, the last of them timed; then one
        // more submitted and the program killed at a random moment within
        // about as long as that took, so that most kills land in its save.
        Player player(program);
        Scores done = saved;
        Clock::duration took{};
        for (int warmUp = std::uniform_int_distribution(1, 3)(random); warmUp > 0; --warmUp) {
            const bool right = player.prepare(random);
            took = player.submit();
            done.count(7, right);
        }
        Scores next = done;
        next.count(7, player.prepare(random));
        const auto killAt = std::chrono::duration_cast<Clock::duration>(
            took * std::uniform_real_distribution(0.0, 1.5)(random));
        const auto submitted = Clock::now();
        player.postSubmit();
        // Sleeping would round the moment up to the scheduler's tick.
        while (Clock::now() - submitted < killAt) {
        }
        TerminateProcess(program.handle(), 77);
        ASSERT_EQ(WaitForSingleObject(program.handle(), DWORD(testing::kPatience.count())), WAIT_OBJECT_0);

        const std::string bytes = testing::readFileBytes(scoreFile);
        const auto after = std::chrono::duration_cast<std::chrono::microseconds>(killAt).count();
        if (bytes == done.fileBytes()) {
            ++keptOld;
        } else {
            ASSERT_EQ(bytes, next.fileBytes()) << "killed " << after << " us after the submission; the table "
                                               << "before it was\n" << done.fileBytes();
            ++keptNew;
            done = next;
        }
        saved = done;
    }
    // The last kill's file, shown by one more start.
    TrevnikProcess program(exe, scratch.path().string());
    program.mainWindow();
    EXPECT_TRUE(testing::cellsShow(program, saved));
    // Kills on both sides of the save's end: the moments fell inside the
    // saves, not all before or all after them.
    EXPECT_GT(keptOld, 0) << "every kill came after the save had ended";
    EXPECT_GT(keptNew, 0) << "every kill came before the save had ended";
}

}  // namespace
}  // namespace trevnik
