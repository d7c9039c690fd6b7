// Arbitrary bytes as the score file, through the whole start-up into the
// cells of a form. Whatever the file holds, the start does not fail; every
// Correct and Incorrect cell is a number; every Score is Correct minus
// Incorrect as the program writes it, red exactly when below zero; a save and
// a fresh start show the same table, when the saved lines fit the bound the
// loading keeps; and an answer after that counts once and is saved without a
// message.

#include "platform/Convert.h"
#include "platform/Random.h"
#include "quiz/Game.h"
#include "tests/Fakes.h"
#include "tests/reliability/ScoreTable.h"
#include "tests/reliability/fuzz/Check.h"
#include "tests/reliability/fuzz/MemoryFileOps.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

using namespace trevnik;
using testing::require;

const std::string kFolder = "/scores";
const std::string kPath = kFolder + "/MultData.txt";
constexpr ui::Colour kRed{0x000000FF};
constexpr ui::Colour kButtonText{0x80000012};

struct Run {
    testing::FakeToolkit toolkit;
    testing::FakeForm form{testing::gameControlNames()};
    platform::RandomGenerator random;
    quiz::Game game;

    explicit Run(testing::MemoryFileOps& files)
        : game(toolkit, quiz::Services{files, random, [] { return kFolder; }, [] { return std::string("Trevnik"); }})
    {
        try {
            game.startUp(form);
        } catch (const std::exception& error) {
            testing::invariantBroken(std::string("start-up failed: ") + error.what());
        }
    }
};

void checkCells(testing::FakeForm& form)
{
    for (int n = quiz::kFirstTable; n <= quiz::kLastTable; ++n) {
        const std::string t = std::to_string(n);
        const std::string& correct = form["LblC" + t].value;
        const std::string& incorrect = form["LblI" + t].value;
        require(platform::isNumeric(correct), "Correct of table " + t + " is '" + correct + "'");
        require(platform::isNumeric(incorrect), "Incorrect of table " + t + " is '" + incorrect + "'");
        const double score = platform::textToNumber(correct) - platform::textToNumber(incorrect);
        require(form["LblS" + t].value == platform::numberToText(score),
                "Score of table " + t + " is '" + form["LblS" + t].value + "'");
        require(form["LblS" + t].colour == (score < 0 ? kRed : kButtonText), "colour of Score of table " + t);
    }
}

// A saved line longer than the loading keeps (counts of thousands of
// digits, such as 000...01) is read back cut short, so only a file of lines
// within that bound must load back the table it was saved from.
bool linesFitTheBound(const std::string& file)
{
    std::string::size_type start = 0;
    for (auto end = file.find("\r\n"); end != std::string::npos; end = file.find("\r\n", start)) {
        if (end - start > quiz::kMaxScoreLineBytes)
            return false;
        start = end + 2;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    testing::MemoryFileOps files;
    files.files[kPath] = bytes;

    Run first(files);
    require(files.files.size() == 1 && files.files[kPath] == bytes, "start-up changed the score file");
    checkCells(first.form);

    try {
        first.game.macros().SaveScores();
    } catch (const std::exception& error) {
        testing::invariantBroken(std::string("save failed: ") + error.what());
    }
    Run second(files);
    if (linesFitTheBound(files.files[kPath]))
        require(testing::cellsOf(second.form) == testing::cellsOf(first.form), "saved and loaded, the table changed");
    checkCells(second.form);

    const int table = quiz::kFirstTable + int(size % 11);
    const std::string cell = "LblC" + std::to_string(table);
    const std::string before = second.form[cell].value;
    second.game.chooseTable(table);
    second.form["TxtAnswer"].value = std::to_string(second.game.macros().ExpectedAnswer);
    second.game.submitAnswer();
    require(second.toolkit.messages.empty(),
            "a right answer was refused: " + (second.toolkit.messages.empty() ? "" : second.toolkit.messages[0].text));
    require(second.form[cell].value == platform::numberToText(platform::textToNumber(before) + 1),
            "the answer was not counted once");
    require(!files.anyOpen(), "a file stayed open");
    Run third(files);
    if (linesFitTheBound(files.files[kPath]))
        require(testing::cellsOf(third.form) == testing::cellsOf(second.form), "the answer was not saved");
    return 0;
}
