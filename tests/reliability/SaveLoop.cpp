// Changes the score table and saves it, over and over, until it is killed.
// Before each save it reports on its standard output the table it is about to
// save, and after it that the save completed, so that whoever kills it knows
// which states the score file may hold.
//
// Usage: trevnik_save_loop FOLDER SEED

#include "platform/Convert.h"
#include "platform/FileOps.h"
#include "platform/Random.h"
#include "quiz/Game.h"
#include "tests/Fakes.h"
#include "tests/reliability/ScoreTable.h"

#include <cstdio>
#include <exception>
#include <string>

#include <unistd.h>

namespace {

using namespace trevnik;

// One write(2) per line: a line in a pipe is never cut, even by SIGKILL.
void report(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (count < 0)
            std::_Exit(3);
        done += static_cast<std::size_t>(count);
    }
}

std::string encode(const testing::ScoreTable& table)
{
    std::string text;
    for (const auto& row : table)
        text += (text.empty() ? "" : ";") + row.correct + "," + row.incorrect + "," + row.score;
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER SEED\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const unsigned long seed = std::stoul(argv[2]);

    testing::FakeToolkit toolkit;
    testing::FakeForm form(testing::gameControlNames());
    platform::RandomGenerator random;
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random, [folder] { return folder; },
                                            [] { return std::string("Trevnik"); }});
    try {
        game.startUp(form);
        report("loaded " + encode(testing::cellsOf(form)));

        quiz::QuizState& m = game.macros();
        // Steps of 1 to 1000000 make the file's length change as the counts
        // grow, so that a file cut short or written over in place would show.
        static constexpr double kSteps[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        for (unsigned long i = 0;; ++i) {
            const int table = quiz::kFirstTable + int((seed + i) % 11);
            const char* prefix = (i / 11) % 2 == 0 ? "LblC" : "LblI";
            ui::Control& cell = form.control(quiz::cellName(prefix, table));
            cell.setText(platform::numberToText(platform::textToNumber(cell.text()) + kSteps[(seed + i) % 7]));
            m.recomputeScore(table);
            report("saving " + encode(testing::cellsOf(form)));
            m.SaveScores();
            report("saved");
        }
    } catch (const std::exception& error) {
        report(std::string("error ") + error.what());
        return 1;
    }
}
