// Saves that the system itself refuses: a file size limit, no file
// descriptor left, a folder where the temporary or the score file should be,
// and a path too long for the temporary file. The tests run as root in CI,
// where permissions stop nothing, so none of these relies on them.

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "platform/TextFile.h"
#include "quiz/Game.h"
#include "tests/Fakes.h"
#include "tests/reliability/Figures.h"
#include "tests/reliability/ScoreTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using testing::Message;
using testing::ScoreTable;

const Message kUnspecified{"An unspecified error has occured. Please restart the game.", "Error", 16};
constexpr int kTable = 5;

// A score file whose lines are not all alike, and the table after one more
// correct answer for kTable.
ScoreTable storedTable()
{
    ScoreTable t;
    for (int k = 0; k < testing::kTables; ++k)
        t.push_back({std::to_string(100 + k), std::to_string(k), std::to_string(100)});
    return t;
}

ScoreTable afterOneCorrectAnswer()
{
    ScoreTable t = storedTable();
    auto& row = t[kTable - quiz::kFirstTable];
    row.correct = std::to_string(std::stoll(row.correct) + 1);
    row.score = std::to_string(std::stoll(row.correct) - std::stoll(row.incorrect));
    return t;
}

std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The game in a folder, answering one question of kTable correctly.
struct Player {
    explicit Player(std::string folder)
        : folderPath(std::move(folder)),
          game(toolkit, quiz::Services{platform::systemFileOps(), random, [this] { return folderPath; },
                                       [] { return std::string("Trevnik"); }})
    {
        game.startUp(form);
        game.chooseTable(kTable);
    }
    void answerRight()
    {
        form["TxtAnswer"].value = std::to_string(game.macros().ExpectedAnswer);
        game.submitAnswer();
    }

    std::string folderPath;
    testing::FakeToolkit toolkit;
    testing::FakeForm form{testing::gameControlNames()};
    platform::RandomGenerator random;
    quiz::Game game;
};

// What a player in a child process saw, sent back through a pipe.
struct ChildRun {
    std::string messages;  // texts of the message boxes, one a line
    std::string correct;   // the Correct cell of kTable after the answer
    // The score file and the folder's entries right after the answer, before
    // anything was saved again.
    std::string fileAfterAnswer;
    std::string entriesAfterAnswer;  // names, each followed by '/'
    bool savedLater = false;
};

// Runs the player in a child with `limit` applied once the game has started,
// then lifts it, looks at the folder and saves again.
ChildRun runInChild(const std::string& folder, const std::function<void()>& limit,
                    const std::function<void()>& unlimit)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            Player player(folder);
            limit();
            player.answerRight();
            unlimit();
            for (const auto& m : player.toolkit.messages)
                report += m.text + "\n";
            report += "\x1f" + player.form["LblC" + std::to_string(kTable)].value + "\x1f";
            report += testing::readBytes(folder + "/MultData.txt") + "\x1f";
            for (const auto& name : entriesOf(folder))
                report += name + "/";
            report += "\x1f";
            player.game.macros().SaveScores();
            report += "saved";
        } catch (const std::exception& error) {
            report += std::string("\x1f") + "error " + error.what();
        }
        const ssize_t ignored = ::write(fds[1], report.data(), report.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    ChildRun run;
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const auto end = out.find('\x1f', start);
        fields.push_back(out.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (fields.size() != 5) {
        ADD_FAILURE() << "child report: " << out;
        return run;
    }
    run.messages = fields[0];
    run.correct = fields[1];
    run.fileAfterAnswer = fields[2];
    run.entriesAfterAnswer = fields[3];
    run.savedLater = fields[4] == "saved";
    return run;
}

class RealFailureTest : public ::testing::Test {
protected:
    void SetUp() override { testing::writeBytes(scoreFile(), stored); }
    std::string scoreFile() const { return folder.file("MultData.txt"); }

    testing::ScratchFolder folder;
    const std::string stored = testing::toText(storedTable());
    const std::string updated = testing::toText(afterOneCorrectAnswer());
    const std::string newCorrect = afterOneCorrectAnswer()[kTable - quiz::kFirstTable].correct;
};

TEST_F(RealFailureTest, fileSizeLimitFailsTheSaveAndKeepsTheOldFile)
{
    // SIGXFSZ would end the process; ignored, the write fails with EFBIG.
    const rlim_t newSize = updated.size();
    int refused = 0;
    for (const rlim_t limit : {rlim_t(0), rlim_t(1), newSize / 2, newSize - 1, newSize}) {
        SCOPED_TRACE("limit " + std::to_string(limit) + " of " + std::to_string(newSize) + " bytes");
        testing::writeBytes(scoreFile(), stored);
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        const ChildRun run = runInChild(
            folder.path().string(),
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit small{limit, before.rlim_max};
                ::setrlimit(RLIMIT_FSIZE, &small);
            },
            [&] { ::setrlimit(RLIMIT_FSIZE, &before); });
        EXPECT_EQ(run.correct, newCorrect);
        EXPECT_TRUE(run.savedLater);
        const bool refusedHere = limit < newSize;
        refused += refusedHere;
        EXPECT_EQ(run.messages, refusedHere ? kUnspecified.text + "\n" : "");
        EXPECT_EQ(run.fileAfterAnswer, refusedHere ? stored : updated);
        EXPECT_EQ(run.entriesAfterAnswer, "MultData.txt/") << "no temporary file is left";
        // The child saved again without a limit.
        EXPECT_EQ(testing::readBytes(scoreFile()), updated);
        EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"MultData.txt"});
    }
    testing::reportFigures(std::to_string(refused) + " saves refused by a file size limit");
}

TEST_F(RealFailureTest, noFileDescriptorLeftFailsTheSaveAndKeepsTheOldFile)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime opens a pipe to check an exception object as it
    // is thrown, and reports a fault of its own when it cannot.
    GTEST_SKIP() << "needs a free file descriptor under the sanitizers";
#endif
    rlimit before{};
    ::getrlimit(RLIMIT_NOFILE, &before);
    const ChildRun run = runInChild(
        folder.path().string(),
        [&] {
            // The lowest free descriptor is the next one open() returns.
            const int next = ::dup(0);
            ::close(next);
            const rlimit none{rlim_t(next), before.rlim_max};
            ::setrlimit(RLIMIT_NOFILE, &none);
        },
        [&] { ::setrlimit(RLIMIT_NOFILE, &before); });
    EXPECT_EQ(run.messages, kUnspecified.text + "\n");
    EXPECT_EQ(run.correct, newCorrect);
    EXPECT_EQ(run.fileAfterAnswer, stored);
    EXPECT_EQ(run.entriesAfterAnswer, "MultData.txt/") << "no temporary file is left";
    EXPECT_TRUE(run.savedLater);
    EXPECT_EQ(testing::readBytes(scoreFile()), updated);
    EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"MultData.txt"});
    testing::reportFigures("1 save refused for want of a file descriptor");
}

TEST_F(RealFailureTest, folderInTheWayFailsTheSaveAndLeavesTheFolderAlone)
{
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a folder named like the temporary file", platform::temporaryPathFor(scoreFile())},
        {"a folder where the score file should be", scoreFile()},
    };
    int refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::writeBytes(scoreFile(), stored);
        Player player(folder.path().string());
        fs::remove(c.path);
        fs::create_directory(c.path);
        testing::writeBytes(c.path + "/inside.txt", "kept");
        const auto entries = entriesOf(folder.path());

        player.answerRight();
        ++refused;
        EXPECT_EQ(player.toolkit.messages, std::vector<Message>{kUnspecified});
        EXPECT_EQ(player.form["LblC" + std::to_string(kTable)].value, newCorrect);
        EXPECT_EQ(testing::readBytes(c.path + "/inside.txt"), "kept");
        EXPECT_EQ(entriesOf(folder.path()), entries);
        if (c.path != scoreFile()) {
            EXPECT_EQ(testing::readBytes(scoreFile()), stored);
        }

        // With the folder gone the next save gets through.
        fs::remove_all(c.path);
        player.game.macros().SaveScores();
        EXPECT_EQ(testing::readBytes(scoreFile()), updated);
        EXPECT_EQ(entriesOf(folder.path()), std::set<std::string>{"MultData.txt"});
    }
    testing::reportFigures(std::to_string(refused) + " saves refused by a folder in the way");
}

TEST_F(RealFailureTest, pathTooLongForTheTemporaryFileFailsTheSaveAndKeepsTheOldFile)
{
    // A folder so deep that "MultData.txt" in it can just be named, but not
    // the temporary file beside it.
    const std::size_t scoreName = std::string("/MultData.txt").size();
    std::string deep = folder.path().string();
    while (deep.size() + scoreName < PATH_MAX - 1)
        deep += "/" + std::string(std::min<std::size_t>(200, PATH_MAX - 2 - scoreName - deep.size()), 'd');
    ASSERT_EQ(deep.size() + scoreName, std::size_t(PATH_MAX - 1));
    fs::create_directories(deep);
    const std::string scorePath = deep + "/MultData.txt";
    testing::writeBytes(scorePath, stored);
    ASSERT_EQ(testing::readBytes(scorePath), stored);

    Player player(deep);
    EXPECT_EQ(player.form["LblC" + std::to_string(kTable)].value, storedTable()[kTable - 2].correct);
    player.answerRight();
    EXPECT_EQ(player.toolkit.messages, std::vector<Message>{kUnspecified});
    EXPECT_EQ(player.form["LblC" + std::to_string(kTable)].value, newCorrect);
    EXPECT_EQ(testing::readBytes(scorePath), stored);
    EXPECT_EQ(entriesOf(deep), std::set<std::string>{"MultData.txt"});
    testing::reportFigures("1 save refused for a path too long");
}

}  // namespace
}  // namespace trevnik
