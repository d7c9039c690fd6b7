// The game behind the main window, driven through a fake form and real files
// in a scratch folder.

#include "FaultyFileOps.h"
#include "Fakes.h"

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "quiz/Game.h"

#include <gtest/gtest.h>

#include <trevnik/Settings.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>

namespace trevnik {
namespace {

using testing::FakeForm;
using testing::FakeToolkit;
using testing::Message;
using testing::readBytes;
using testing::ScratchFolder;
using testing::writeBytes;

// Eleven rows for tables 2 to 12, each holding the table, the correct count, the incorrect count
// and the score, and each ended by CR LF, the last one too. Tests compare whole files with it byte
// by byte, so a change of line end or row order in the saved format shows up here.
const std::string kDefaultFile =
    "2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n7,0,0,0\r\n8,0,0,0\r\n9,0,0,0\r\n"
    "10,0,0,0\r\n11,0,0,0\r\n12,0,0,0\r\n";
const ui::Colour kRed{0x000000FF};
const ui::Colour kButtonText{0x80000012};
#ifdef _WIN32
// The program folder is expected to end with this, so it must be the separator that the platform
// itself uses.
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

// Holds what a game needs and leaves starting it to each test, so that a test can first put a
// score file in the folder. Tests then call the game's methods directly, with no window or event
// in between, and read the results from the form's controls, the toolkit's messages and the score
// file.
class GameTest : public ::testing::Test {
protected:
    // Starts the game as the main window's Load would, in the scratch folder.
    void start()
    {
        // A second call replaces the game but keeps the form and toolkit, so the controls still
        // hold the old texts until startUp fills them and earlier messages stay in the list.
        game = std::make_unique<quiz::Game>(
            toolkit, quiz::Services{platform::systemFileOps(), random,
                                    [this] { return folder.path().string(); },
                                    [] { return std::string("Renamed Trevnik"); }});
        game->startUp(form);
    }

    std::string scoreFile() const { return folder.file("MultData.txt"); }
    // Joins a prefix and a table into a control name: "LblC" and 9 read LblC9. LblC holds the
    // correct count, LblI the incorrect count and LblS the score.
    std::string cell(const std::string& prefix, int table) { return form[prefix + std::to_string(table)].value; }
    // Needs a game: before start() the pointer is null.
    quiz::QuizState& m() { return game->macros(); }

    // Types into the box and submits, as a player would. Nothing here clears the box, so a test
    // can check what the game left in it.
    void answer(const std::string& text)
    {
        form["TxtAnswer"].value = text;
        game->submitAnswer();
    }

    ScratchFolder folder;
    FakeToolkit toolkit;
    FakeForm form{testing::gameControlNames()};
    platform::RandomGenerator random;
    // Declared last, so it is destroyed first, while the folder, toolkit, form and generator it
    // was given still exist.
    std::unique_ptr<quiz::Game> game;
};

TEST_F(GameTest, firstStart_writesDefaultFileAndShowsZeros)
{
    start();
    EXPECT_EQ(readBytes(scoreFile()), kDefaultFile);
    for (int n = 2; n <= 12; ++n) {
        EXPECT_EQ(cell("LblC", n), "0");
        EXPECT_EQ(cell("LblI", n), "0");
        EXPECT_EQ(cell("LblS", n), "0");
        EXPECT_EQ(form["LblS" + std::to_string(n)].colour, kButtonText);
    }
    // The folder service returns a path without a final separator; the game has to add it.
    EXPECT_EQ(m().ProgramFolder, folder.path().string() + kSeparator);
    EXPECT_EQ(m().ScoreFileName, "MultData.txt");
    EXPECT_EQ(m().ProgramFileName, "Renamed Trevnik");
    // Zero stands for no table chosen yet; real tables start at 2.
    EXPECT_EQ(m().TableNumber, 0);
    EXPECT_EQ(form["LblCopyright"].value, std::string("\u00A9 ") + settings::kCopyrightHolder);
    EXPECT_TRUE(form["LblQuestion"].value.empty());
    EXPECT_TRUE(toolkit.messages.empty());
}

TEST_F(GameTest, startLeavesAnExistingFileUntouched)
{
    // Any rewriting would be seen: a save ends each line with CR LF, writes all eleven rows and
    // would turn the wrong score 99 into 2.
    const std::string stored = "2,3,1,99\n3,0,0,0";  // LF only, no final line end
    writeBytes(scoreFile(), stored);
    start();
    EXPECT_EQ(readBytes(scoreFile()), stored);
}

struct LoadCase {
    // Becomes the last part of the test's name in GoogleTest, so it must be unique in the list and
    // made of letters and digits.
    const char* name;
    std::string file;
    // Expected Correct, Incorrect and Score of tables 2 to 12.
    std::vector<std::array<const char*, 3>> rows;
};

// Fills up to eleven rows, one for each table from 2 to 12, so that a case lists only the rows
// that differ from zero at the start of the file. The padding is needed because the test indexes
// all eleven.
std::vector<std::array<const char*, 3>> zerosFrom(std::vector<std::array<const char*, 3>> rows)
{
    while (rows.size() < 11)
        rows.push_back({"0", "0", "0"});
    return rows;
}

class LoadScoresTest : public GameTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadScoresTest, fillsTheCellsFromTheFile)
{
    // The file must be there before start(), since the scores are read during startUp and a
    // missing file would be replaced by the default one.
    writeBytes(scoreFile(), GetParam().file);
    start();
    for (int n = 2; n <= 12; ++n) {
        // Table 2 is row 0 and table 12 is row 10.
        const auto& row = GetParam().rows[std::size_t(n - 2)];
        EXPECT_EQ(cell("LblC", n), row[0]) << "table " << n;
        EXPECT_EQ(cell("LblI", n), row[1]) << "table " << n;
        EXPECT_EQ(cell("LblS", n), row[2]) << "table " << n;
    }
    EXPECT_TRUE(toolkit.messages.empty());
}

// The score is worked out from the counts, never taken from the file: 3 correct and 1 incorrect
// give 2 although 99 is stored. A damaged field costs only itself. The NUL case passes its length,
// 19, because a plain literal would end at the NUL. For the bound, "3,4,1," is 6 bytes, so adding
// the bound less 6 makes a line that just fits and the next row loads; one more byte ends the
// reading, and table 4 stays at zero.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadScoresTest,
    ::testing::Values(
        LoadCase{"storedScoreIgnored", "2,3,1,99\r\n", zerosFrom({{"3", "1", "2"}})},
        LoadCase{"rowsTakenByPosition", "7,5,0,5\r\n", zerosFrom({{"5", "0", "5"}})},
        LoadCase{"leadingZerosKept", "2,007,1,0\r\n", zerosFrom({{"007", "1", "6"}})},
        LoadCase{"shortFileRowsAreZero", "2,1,0,1\r\n3,2,0,2\r\n4,3,0,3\r\n5,4,0,4\r\n",
                 zerosFrom({{"1", "0", "1"}, {"2", "0", "2"}, {"3", "0", "3"}, {"4", "0", "4"}})},
        LoadCase{"emptyFieldsAreZero", "2,1,1,0\r\n3,2,2,0\r\n4,3,3,0\r\n5,4,4,0\r\n6,5,5,0\r\n7,6,6,0\r\n8,,,\r\n9,9,1,8\r\n",
                 zerosFrom({{"1", "1", "0"}, {"2", "2", "0"}, {"3", "3", "0"}, {"4", "4", "0"}, {"5", "5", "0"},
                            {"6", "6", "0"}, {"0", "0", "0"}, {"9", "1", "8"}})},
        LoadCase{"damagedFieldIsZeroAndLaterRowsLoad", "2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,3,x,0\r\n6,1,2,0\r\n",
                 zerosFrom({{"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}, {"3", "0", "3"}, {"1", "2", "-1"}})},
        LoadCase{"extraFieldsAndLinesIgnored",
                 "2,1,2,3,4,5\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n7,0,0,0\r\n8,0,0,0\r\n9,0,0,0\r\n"
                 "10,0,0,0\r\n11,0,0,0\r\n12,0,0,0\r\n13,9,9,9\r\nrubbish\r\n",
                 zerosFrom({{"1", "2", "-1"}})},
        LoadCase{"carriageReturnsOnly", "2,1,0,0\r3,0,1,0\r4,2,2,0\r", zerosFrom({{"1", "0", "1"}, {"0", "1", "-1"}, {"2", "2", "0"}})},
        LoadCase{"nulByteMakesFieldZero", std::string("2,1\0,3,0\r\n3,4,5,0\r\n", 19), zerosFrom({{"0", "3", "-3"}, {"4", "5", "-1"}})},
        LoadCase{"megabyteLineIsIgnoredBeyondItsFields", "2,5,1," + std::string(1 << 20, '9') + "\r\n",
                 zerosFrom({{"5", "1", "4"}})},
        LoadCase{"lineAsLongAsTheBoundLoadsWhole",
                 "2,1,0,1\r\n3,4,1," + std::string(quiz::kMaxScoreLineBytes - 6, '9') + "\r\n4,2,0,2\r\n",
                 zerosFrom({{"1", "0", "1"}, {"4", "1", "3"}, {"2", "0", "2"}})},
        LoadCase{"lineBeyondTheBoundKeepsItsFieldsThatFitAndEndsTheReading",
                 "2,1,0,1\r\n3,4,1," + std::string(quiz::kMaxScoreLineBytes - 5, '9') + "\r\n4,2,0,2\r\n",
                 zerosFrom({{"1", "0", "1"}, {"4", "1", "3"}})},
        // The count would read as 7 whole and as a long row of zeros cut.
        LoadCase{"countCutByTheBoundIsZero",
                 "2,1,0,1\r\n3,4," + std::string(quiz::kMaxScoreLineBytes, '0') + "7,0\r\n4,2,0,2\r\n",
                 zerosFrom({{"1", "0", "1"}, {"4", "0", "4"}})},
        LoadCase{"emptyFile", "", zerosFrom({})}),
    [](const auto& info) { return std::string(info.param.name); });

// Sparse files of more than 4 GB: only their start is written to the disk.
TEST_F(GameTest, hugeScoreFile_loadsTheLinesBeforeAndTheFieldsThatFit_andTheNextSaveWritesElevenLines)
{
    // Row n holds n correct, 1 incorrect and the score n - 1, so every table has its own values
    // and a row loaded into the wrong place is noticed.
    std::string elevenLines;
    for (int n = 2; n <= 12; ++n)
        elevenLines += std::to_string(n) + "," + std::to_string(n) + ",1," + std::to_string(n - 1) + "\r\n";
    // In the first case the NUL bytes lengthen the second line past the bound, yet its counts
    // still load. In the second they follow eleven complete rows. The saved text of the second
    // case swaps only the first row, cutting the old rows at the first "3,", which is where the
    // row of table 3 begins.
    const struct {
        const char* what;
        std::string start;  // then NUL bytes to the size
        std::vector<std::array<const char*, 3>> rows;
        std::string saved;  // after a right answer in table 2
    } cases[] = {
        {"one huge line after a good one", "2,5,1,4\r\n3,2,1,1", zerosFrom({{"5", "1", "4"}, {"2", "1", "1"}}),
         "2,6,1,5\r\n3,2,1,1\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n7,0,0,0\r\n8,0,0,0\r\n9,0,0,0\r\n"
         "10,0,0,0\r\n11,0,0,0\r\n12,0,0,0\r\n"},
        {"eleven good lines and a huge rest", elevenLines,
         {{"2", "1", "1"}, {"3", "1", "2"}, {"4", "1", "3"}, {"5", "1", "4"}, {"6", "1", "5"}, {"7", "1", "6"},
          {"8", "1", "7"}, {"9", "1", "8"}, {"10", "1", "9"}, {"11", "1", "10"}, {"12", "1", "11"}},
         "2,3,1,2\r\n" + elevenLines.substr(elevenLines.find("3,"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(scoreFile(), c.start);
        // The size is 4294967301 bytes, which would wrap to 5 in 32 bits. The cast comes before
        // the shift because shifting a 32-bit int by 32 is undefined. The added part reads as NUL
        // bytes.
        std::filesystem::resize_file(scoreFile(), (std::uintmax_t(1) << 32) + 5);
        start();
        for (int n = 2; n <= 12; ++n) {
            const auto& row = c.rows[std::size_t(n - 2)];
            EXPECT_EQ(cell("LblC", n), row[0]) << "table " << n;
            EXPECT_EQ(cell("LblI", n), row[1]) << "table " << n;
            EXPECT_EQ(cell("LblS", n), row[2]) << "table " << n;
        }

        // A right answer triggers the save. Comparing the whole file afterwards also shows that
        // none of the huge rest survived.
        game->chooseTable(2);
        answer(std::to_string(m().ExpectedAnswer));
        EXPECT_TRUE(toolkit.messages.empty());
        EXPECT_EQ(readBytes(scoreFile()), c.saved);
    }
}

TEST_F(GameTest, negativeScoreIsRedUntilTheScoreRisesAgain)
{
    writeBytes(scoreFile(), "2,0,0,0\r\n3,0,0,0\r\n4,1,6,0\r\n");
    start();
    // 1 correct less 6 incorrect.
    EXPECT_EQ(cell("LblS", 4), "-5");
    EXPECT_EQ(form["LblS4"].colour, kRed);
    // Zero is not negative and keeps the normal colour.
    EXPECT_EQ(form["LblS2"].colour, kButtonText);

    game->chooseTable(4);
    // The question stays open after an answer, so the same one can be answered six times: 7
    // correct less 6 incorrect gives 1.
    for (int i = 0; i < 6; ++i)
        answer(std::to_string(m().ExpectedAnswer));
    EXPECT_EQ(cell("LblS", 4), "1");
    EXPECT_EQ(form["LblS4"].colour, kButtonText);

    game->chooseTable(4);
    // Two wrong answers bring the incorrect count to 8, and 7 less 8 is -1, so the colour must
    // turn back to red as well.
    for (int i = 0; i < 2; ++i)
        answer(std::to_string(m().ExpectedAnswer + 1));
    EXPECT_EQ(cell("LblS", 4), "-1");
    EXPECT_EQ(form["LblS4"].colour, kRed);
}

TEST_F(GameTest, unreadableScoreFileIsLeftAloneAndCellsStayEmpty)
{
    // A file there that cannot be read, as a file the user may not read is:
    // a fault of the reading, since the tests may run as root.
    testing::FaultyFileOps files({"readPieces"});
    const std::string stored = "2,5,1,4\r\n7,3,1,2\r\n";
    writeBytes(scoreFile(), stored);
    // Built here and not by start(), which always uses the system's file operations. Only reading
    // fails; creating and writing would work, so if the scores survive it is because the game
    // itself refused to save.
    game = std::make_unique<quiz::Game>(toolkit, quiz::Services{files, random, [this] { return folder.path().string(); },
                                                                [] { return std::string("Trevnik"); }});
    game->startUp(form);
    EXPECT_TRUE(toolkit.messages.empty());
    for (int n = 2; n <= 12; ++n) {
        for (const char* prefix : {"LblC", "LblI", "LblS"})
            EXPECT_EQ(cell(prefix, n), "") << prefix << n;
    }

    // An empty cell is no count to add to, and nothing is saved over the
    // scores that were never read.
    game->chooseTable(7);
    answer(std::to_string(m().ExpectedAnswer));
    EXPECT_EQ(cell("LblC", 7), "");
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0],
              (Message{"An unspecified error has occured. Please restart the game.", "Error", 16}));
    // Leaving throws where an answer shows a message, and the program is not ended, so the caller
    // decides what happens next.
    EXPECT_THROW(game->saveAndExit(), platform::Error);
    EXPECT_EQ(readBytes(scoreFile()), stored);
    EXPECT_FALSE(toolkit.ended);
}

TEST_F(GameTest, folderInPlaceOfTheScoreFileFailsTheStartNamingItsPath)
{
    // The default file cannot be created, which is not something the game
    // can go on from.
    std::filesystem::create_directory(scoreFile());
    // The inner catch looks at the message and then throws the error on, because EXPECT_THROW
    // checks only the type and must still see it leave the block.
    EXPECT_THROW(
        {
            try {
                start();
            } catch (const platform::Error& e) {
                EXPECT_NE(std::string(e.what()).find(scoreFile()), std::string::npos) << e.what();
                throw;
            }
        },
        platform::Error);
    EXPECT_TRUE(std::filesystem::is_directory(scoreFile()));
}

TEST_F(GameTest, choosingATablePosesAQuestionAndClearsTheAnswer)
{
    start();
    // Leftovers of an earlier question, there to be cleared.
    form["LblFeedback"].value = "That is not correct. Have another try.";
    form["TxtAnswer"].value = "41";
    // A screen reader names the box by the question as the focus arrives.
    std::string questionAtFocus;
    // Runs at the moment the box gets the focus and keeps the question shown then. If the game set
    // the focus before the question, this would hold the old text.
    form["TxtAnswer"].onFocus = [&] { questionAtFocus = form["LblQuestion"].value; };
    game->chooseTable(7);
    EXPECT_EQ(m().TableNumber, 7);
    EXPECT_GE(m().Multiplier, 1);
    EXPECT_LE(m().Multiplier, 11);
    EXPECT_EQ(m().ExpectedAnswer, m().Multiplier * 7);
    EXPECT_EQ(form["LblQuestion"].value, "What is " + std::to_string(m().Multiplier) + " * 7");
    EXPECT_EQ(form["LblFeedback"].value, "");
    EXPECT_EQ(form["TxtAnswer"].value, "");
    EXPECT_TRUE(form["TxtAnswer"].focused);
    EXPECT_EQ(questionAtFocus, form["LblQuestion"].value);
    // Clearing the feedback must not be spoken, and choosing a table alone must not save.
    EXPECT_TRUE(form["LblFeedback"].announced.empty());
    EXPECT_EQ(readBytes(scoreFile()), kDefaultFile);
}

TEST_F(GameTest, questionsCoverOneToElevenAndRepeatFromRunToRun)
{
    start();
    std::vector<int> series;
    std::set<int> products;
    for (int i = 0; i < 2000; ++i) {
        // With one fixed table each multiplier gives its own product, so eleven products from 12
        // to 132 mean that each of 1 to 11 came up.
        game->chooseTable(12);
        series.push_back(m().Multiplier);
        products.insert(m().ExpectedAnswer);
    }
    EXPECT_EQ(products.size(), 11u);
    EXPECT_EQ(*products.begin(), 12);
    EXPECT_EQ(*products.rbegin(), 132);

    // A second run, with a generator fresh from its fixed start.
    platform::RandomGenerator again;
    // The second game gets its own toolkit and form, so nothing but the score folder is shared,
    // and choosing tables does not write there.
    FakeToolkit toolkit2;
    FakeForm form2{testing::gameControlNames()};
    quiz::Game second(toolkit2, quiz::Services{platform::systemFileOps(), again,
                                                [this] { return folder.path().string(); },
                                                [] { return std::string("Trevnik"); }});
    second.startUp(form2);
    for (int i = 0; i < 2000; ++i) {
        second.chooseTable(12);
        ASSERT_EQ(second.macros().Multiplier, series[std::size_t(i)]) << "question " << i;
    }
}

// Hands the game the draws a test needs, then the real series.
class ScriptedDraws final : public platform::RandomGenerator {
public:
    explicit ScriptedDraws(std::vector<float> draws) : m_draws(std::move(draws)) {}
    float next() noexcept override
    {
        // Once the script is used up, the base generator starts from its own beginning, since the
        // scripted draws never advanced it.
        if (m_next < m_draws.size())
            return m_draws[m_next++];
        return platform::RandomGenerator::next();
    }

private:
    std::vector<float> m_draws;
    std::size_t m_next = 0;
};

TEST_F(GameTest, theGeneratorsEndsAskAboutOneAndElevenTimesTheTable)
{
    struct Draw {
        float value;
        int multiplier;
    };
    // The expected multipliers match the whole part of the draw times 11, plus 1: 0.5 gives 5.5
    // and so 6, and a draw just above 10/11 gives a little over 10 and so 11. The largest draw
    // must not reach 12.
    const Draw draws[] = {
        {0.0f, 1},
        {0x1p-24f, 1},
        {0.5f, 6},
        {10.0f / 11.0f + 0x1p-20f, 11},
        {1.0f - 0x1p-24f, 11},  // the largest draw there is
    };
    std::vector<float> values;
    for (const Draw& d : draws)
        values.push_back(d.value);
    // The script lines up with the loop below only if startUp takes no draw and each chosen table
    // takes exactly one.
    ScriptedDraws scripted(values);
    quiz::Game scriptedGame(toolkit, quiz::Services{platform::systemFileOps(), scripted,
                                                    [this] { return folder.path().string(); },
                                                    [] { return std::string("Trevnik"); }});
    scriptedGame.startUp(form);
    for (const Draw& d : draws) {
        SCOPED_TRACE("draw " + std::to_string(d.value));
        scriptedGame.chooseTable(7);
        EXPECT_EQ(scriptedGame.macros().Multiplier, d.multiplier);
        EXPECT_EQ(scriptedGame.macros().ExpectedAnswer, d.multiplier * 7);
        EXPECT_EQ(form["LblQuestion"].value, "What is " + std::to_string(d.multiplier) + " * 7");
    }
}

TEST_F(GameTest, questionsAskEachMultiplierAsOftenAsAnother)
{
    start();
    constexpr int kQuestions = 220'000;
    // Indexed by the multiplier itself, so slot 0 stays unused. The range checks in the loop stop
    // the test before a bad multiplier could index outside the array.
    std::array<int, 12> counts{};
    for (int i = 0; i < kQuestions; ++i) {
        game->chooseTable(3);
        ASSERT_GE(m().Multiplier, 1);
        ASSERT_LE(m().Multiplier, 11);
        ++counts[std::size_t(m().Multiplier)];
    }
    // 20000 questions for each multiplier, with 1000 either way allowed. That is about seven
    // standard deviations of an even draw, and the generator's fixed start makes the result the
    // same in every run.
    const double expected = kQuestions / 11.0;
    for (int n = 1; n <= 11; ++n)
        EXPECT_NEAR(counts[std::size_t(n)], expected, expected * 0.05) << "multiplier " << n;
}

TEST_F(GameTest, correctAndWrongAnswersAreCountedAndSaved)
{
    start();
    game->chooseTable(9);
    const int expected = m().ExpectedAnswer;

    answer(std::to_string(expected));
    EXPECT_EQ(form["LblFeedback"].value, "That is correct. Well done!");
    // Answers are compared as numbers, not as text, so a decimal zero or spaces around the number
    // still count as right.
    answer(std::to_string(expected) + ".0");
    answer(" " + std::to_string(expected) + " ");
    EXPECT_EQ(cell("LblC", 9), "3");

    answer(std::to_string(expected - 1));
    EXPECT_EQ(form["LblFeedback"].value, "That is not correct. Have another try.");
    EXPECT_EQ(cell("LblI", 9), "1");
    EXPECT_EQ(cell("LblS", 9), "2");
    // The same wrong answer again counts again: the incorrect count becomes 2 and the score 1.
    answer(std::to_string(expected - 1));

    // Each answer is spoken with the score it leaves, a repeated one too.
    const std::vector<std::string> spoken{
        "That is correct. Well done! 9 times table score is 1.",
        "That is correct. Well done! 9 times table score is 2.",
        "That is correct. Well done! 9 times table score is 3.",
        "That is not correct. Have another try. 9 times table score is 2.",
        "That is not correct. Have another try. 9 times table score is 1.",
    };
    EXPECT_EQ(form["LblFeedback"].announced, spoken);

    // The question stays open, and the answer stays in the box.
    EXPECT_EQ(m().ExpectedAnswer, expected);
    EXPECT_EQ(form["TxtAnswer"].value, std::to_string(expected - 1));
    EXPECT_TRUE(toolkit.messages.empty());

    std::string file = kDefaultFile;
    // Three correct and two incorrect leave a score of 1. Only the row of table 9 changes, and the
    // search text is seven characters long, as is its replacement.
    file.replace(file.find("9,0,0,0"), 7, "9,3,2,1");
    EXPECT_EQ(readBytes(scoreFile()), file);
}

TEST_F(GameTest, incrementRewritesTheCountAsANumber)
{
    // Loading keeps "007" as it stands, and only counting turns it into a number: 7 and 1 more is
    // 8, less 1 incorrect is 7.
    writeBytes(scoreFile(), "2,007,1,0\r\n");
    start();
    game->chooseTable(2);
    answer(std::to_string(m().ExpectedAnswer));
    EXPECT_EQ(cell("LblC", 2), "8");
    EXPECT_EQ(cell("LblS", 2), "7");
}

struct BadAnswer {
    const char* name;
    std::string text;
    Message message;
};

const Message kOnlyNumbers{"please ensure that your answer contains only numbers.", "Error", 16};

class BadAnswerTest : public GameTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(BadAnswerTest, showsItsMessageAndChangesNothing)
{
    start();
    // Without a table the game would ask for one before it looked at the text.
    game->chooseTable(3);
    const std::string question = form["LblQuestion"].value;
    answer(GetParam().text);
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0], GetParam().message);
    EXPECT_EQ(form["LblFeedback"].value, "");
    EXPECT_TRUE(form["LblFeedback"].announced.empty());
    EXPECT_EQ(form["LblQuestion"].value, question);
    // The text stays in the box for the player to correct.
    EXPECT_EQ(form["TxtAnswer"].value, GetParam().text);
    EXPECT_EQ(cell("LblC", 3), "0");
    EXPECT_EQ(cell("LblI", 3), "0");
    EXPECT_EQ(readBytes(scoreFile()), kDefaultFile);
}

// A single space is not an empty answer and gets the message about numbers. 1e400 is too large for
// a double, while nan, inf and 0x10 are forms that the C library's strtod would accept, so they
// check that the game is stricter.
INSTANTIATE_TEST_SUITE_P(
    Answers, BadAnswerTest,
    ::testing::Values(BadAnswer{"empty", "", {"You haven't entered an answer.", "No answer given", 16}},
                      BadAnswer{"oneSpace", " ", kOnlyNumbers}, BadAnswer{"letters", "abc", kOnlyNumbers},
                      BadAnswer{"trailingLetter", "7x", kOnlyNumbers}, BadAnswer{"overflow", "1e400", kOnlyNumbers},
                      BadAnswer{"nan", "nan", kOnlyNumbers}, BadAnswer{"infinity", "inf", kOnlyNumbers},
                      BadAnswer{"hex", "0x10", kOnlyNumbers},
                      BadAnswer{"longPaste", std::string(100000, 'q'), kOnlyNumbers}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, negativeAndDecimalAnswersAreJudgedNotRejected)
{
    start();
    // Right answers here run from 5 to 55 in steps of 5, so neither text below can be right by
    // chance.
    game->chooseTable(5);
    answer("-5");
    answer("2.5");
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_EQ(cell("LblI", 5), "2");
}

TEST_F(GameTest, answerBeforeAnyTableSaysSoAndChangesNothing)
{
    start();
    // The missing table is reported before the text is judged, so "abc" gets the same message as a
    // number.
    for (const char* text : {"0", "abc"}) {
        toolkit.messages.clear();
        answer(text);
        ASSERT_EQ(toolkit.messages.size(), 1u);
        EXPECT_EQ(toolkit.messages[0], (Message{"Please choose a times table first.", "No question yet", 16}));
        EXPECT_EQ(form["LblFeedback"].value, "");
    }
    // An empty box is reported first of all, even with no table chosen.
    answer("");
    EXPECT_EQ(toolkit.messages.back().title, "No answer given");
    EXPECT_EQ(readBytes(scoreFile()), kDefaultFile);
}

TEST_F(GameTest, failedSaveKeepsTheNewCountsOnScreenAndALaterSaveWritesThem)
{
    start();
    game->chooseTable(6);
    const std::string right = std::to_string(m().ExpectedAnswer);

    std::filesystem::remove(scoreFile());
    // A folder under the file's name makes the save fail even for root, whom file permissions
    // would not stop.
    std::filesystem::create_directory(scoreFile());
    answer(right);
    ASSERT_EQ(toolkit.messages.size(), 1u);
    EXPECT_EQ(toolkit.messages[0],
              (Message{"An unspecified error has occured. Please restart the game.", "Error", 16}));
    // The count goes up before the save and is not taken back when the save fails.
    EXPECT_EQ(cell("LblC", 6), "1");
    EXPECT_EQ(cell("LblS", 6), "1");
    // A failed save must not leave a temporary file in the player's folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "MultData.txt") << "left behind: " << entry.path();

    std::filesystem::remove(scoreFile());
    answer(right);
    // Still the one message from the failed save. The row now holds both answers, so the one that
    // could not be saved earlier is not lost.
    EXPECT_EQ(toolkit.messages.size(), 1u);
    EXPECT_NE(readBytes(scoreFile()).find("6,2,0,2\r\n"), std::string::npos);
}

TEST_F(GameTest, saveAndExitWritesTheFileAndEnds)
{
    start();
    // With the file gone, only saveAndExit can bring it back.
    std::filesystem::remove(scoreFile());
    game->saveAndExit();
    EXPECT_EQ(readBytes(scoreFile()), kDefaultFile);
    EXPECT_TRUE(toolkit.ended);
    EXPECT_EQ(toolkit.exitCode, 0);
}

TEST_F(GameTest, enterKeySubmitsAndOtherKeysDoNot)
{
    start();
    game->chooseTable(2);
    form["TxtAnswer"].value = std::to_string(m().ExpectedAnswer);
    // A digit typed into the box, which must not submit although the box already holds the right
    // answer.
    int key = '5';
    game->answerKeyPress(key);
    EXPECT_EQ(cell("LblC", 2), "0");
    // 13 is the carriage return that Enter sends. The handler must leave the key code as it was.
    key = 13;
    game->answerKeyPress(key);
    EXPECT_EQ(key, 13);
    EXPECT_EQ(cell("LblC", 2), "1");
}

}  // namespace
}  // namespace trevnik
