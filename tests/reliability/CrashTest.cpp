// A process that keeps saving scores is killed with SIGKILL at random moments.
// After every kill the score file must be complete and hold either the last
// table the process reported saved or the one it was saving when it died, and
// the next start must load exactly that, whatever temporary file the killed
// save left beside it.

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "quiz/Game.h"
#include "tests/Fakes.h"
#include "tests/reliability/Figures.h"
#include "tests/reliability/ScoreTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ScoreTable;

constexpr int kRounds = 250;
// Longest wait for the helper to start; it only guards against a hang.
constexpr auto kStartLimit = std::chrono::seconds(30);

// The save loop running in a child process, its output read from a pipe.
class SaveLoop {
public:
    SaveLoop(const std::string& folder, unsigned seed)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            const std::string seedText = std::to_string(seed);
            ::execl(TREVNIK_SAVE_LOOP, TREVNIK_SAVE_LOOP, folder.c_str(), seedText.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
    }
    ~SaveLoop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    pid_t pid() const { return m_pid; }

    // Keeps reading until `until`, so that a full pipe never holds the
    // helper up; false when its output ended.
    bool readUntil(Clock::time_point until)
    {
        for (;;) {
            const auto left = until - Clock::now();
            if (left <= Clock::duration::zero())
                return true;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            const timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
            pollfd p{m_out, POLLIN, 0};
            if (::ppoll(&p, 1, &wait, nullptr) > 0 && !readSome())
                return false;
        }
    }

    // Reads until a line starts with `prefix`; false when the output ended
    // first or the limit passed.
    bool waitForLine(const std::string& prefix, Clock::duration limit)
    {
        const auto until = Clock::now() + limit;
        while (m_output.rfind(prefix, 0) != 0 && m_output.find("\n" + prefix) == std::string::npos) {
            if (Clock::now() >= until || !readUntil(std::min(until, Clock::now() + std::chrono::milliseconds(1))))
                return false;
        }
        return true;
    }

    // Kills the helper and returns its whole output and how it ended.
    std::pair<std::string, int> kill()
    {
        ::kill(m_pid, SIGKILL);
        while (readSome()) {
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return {m_output, status};
    }

private:
    bool readSome()
    {
        char buffer[65536];
        const ssize_t count = ::read(m_out, buffer, sizeof buffer);
        if (count > 0)
            m_output.append(buffer, std::size_t(count));
        return count > 0 || (count < 0 && errno == EINTR);
    }

    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_output;
};

ScoreTable decode(const std::string& text)
{
    ScoreTable table;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(';', start), text.size());
        const std::string row = text.substr(start, end - start);
        const auto a = row.find(',');
        const auto b = row.find(',', a + 1);
        table.push_back({row.substr(0, a), row.substr(a + 1, b - a - 1), row.substr(b + 1)});
        start = end + 1;
    }
    return table;
}

// What the helper said before it died.
struct Reported {
    std::optional<ScoreTable> loaded;
    std::optional<ScoreTable> saved;    // the last save that completed
    std::optional<ScoreTable> pending;  // a save begun and not reported done
    long saves = 0;
    std::string error;
};

Reported parseOutput(const std::string& output)
{
    Reported r;
    std::size_t start = 0;
    // A line without its end was never written: every line is one write.
    for (auto end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        if (line.rfind("loaded ", 0) == 0) {
            r.loaded = decode(line.substr(7));
        } else if (line.rfind("saving ", 0) == 0) {
            r.pending = decode(line.substr(7));
        } else if (line == "saved" && r.pending) {
            r.saved = std::move(r.pending);
            r.pending.reset();
            ++r.saves;
        } else {
            r.error = line;
        }
    }
    return r;
}

testing::ScoreTable startAndLoad(const std::string& folder)
{
    testing::FakeToolkit toolkit;
    testing::FakeForm form(testing::gameControlNames());
    platform::RandomGenerator random;
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random, [folder] { return folder; },
                                            [] { return std::string("Trevnik"); }});
    game.startUp(form);
    return testing::cellsOf(form);
}

TEST(CrashWhileSaving, everyKillLeavesACompleteFileThatTheNextStartLoads)
{
    testing::ScratchFolder folder;
    const std::string scoreFile = folder.file("MultData.txt");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    std::optional<ScoreTable> onDisk;  // none: there is no score file yet
    int killedMidSave = 0, killedStarting = 0, leftovers = 0, leftoversDiffering = 0;
    long saves = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Now and then there is no file, and the start that writes the
        // default one is killed too.
        if (round % 10 == 0) {
            fs::remove(scoreFile);
            onDisk.reset();
        }
        SaveLoop loop(folder.path().string(), unsigned(rng()));
        const pid_t pid = loop.pid();
        if (round % 5 == 1) {
            loop.readUntil(Clock::now() + std::chrono::microseconds(rng() % 3000));
        } else {
            ASSERT_TRUE(loop.waitForLine("loaded ", kStartLimit)) << "the helper did not start";
            loop.readUntil(Clock::now() + std::chrono::microseconds(rng() % 20000));
        }
        const auto [output, status] = loop.kill();
        const Reported r = parseOutput(output);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the helper ended by itself: " << r.error;
        ASSERT_TRUE(r.error.empty()) << r.error;
        saves += r.saves;

        // The start loaded what the last round left.
        if (r.loaded)
            ASSERT_EQ(*r.loaded, onDisk.value_or(testing::defaultTable()));
        else
            ++killedStarting;

        std::vector<ScoreTable> allowed;
        bool mayBeMissing = false;
        if (r.saved)
            allowed.push_back(*r.saved);
        else if (r.loaded || onDisk)
            allowed.push_back(r.loaded ? *r.loaded : *onDisk);
        else {
            mayBeMissing = true;
            allowed.push_back(testing::defaultTable());
        }
        if (r.pending) {
            allowed.push_back(*r.pending);
            ++killedMidSave;
        }

        if (!fs::exists(scoreFile)) {
            ASSERT_TRUE(mayBeMissing) << "the score file is gone";
            continue;
        }
        const std::string bytes = testing::readBytes(scoreFile);
        const auto table = testing::parseCompleteFile(bytes);
        ASSERT_TRUE(table) << "not a complete score file:\n" << bytes;
        ASSERT_NE(std::find(allowed.begin(), allowed.end(), *table), allowed.end())
            << "neither the saved nor the saving table:\n" << bytes;
        onDisk = table;

        // The next start reads the score file, not what a killed save left.
        const std::string temporary = scoreFile + "." + std::to_string(pid) + ".tmp";
        if (fs::exists(temporary)) {
            ++leftovers;
            if (testing::readBytes(temporary) != bytes)
                ++leftoversDiffering;
        }
        ASSERT_EQ(startAndLoad(folder.path().string()), *table);
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            ASSERT_TRUE(name == "MultData.txt" || (name.rfind("MultData.txt.", 0) == 0 && entry.path().extension() == ".tmp"))
                << "unexpected file " << name;
        }
    }
    // Without these the rounds would have proved nothing.
    EXPECT_GT(killedMidSave, kRounds / 4);
    EXPECT_GT(saves, 0);
    testing::reportFigures(std::to_string(kRounds) + " rounds killed (" + std::to_string(killedMidSave) +
                           " in a save, " + std::to_string(killedStarting) + " while starting), " +
                           std::to_string(saves) + " saves completed, " + std::to_string(leftovers) +
                           " temporary files left (" + std::to_string(leftoversDiffering) +
                           " differing from the score file)");
}

TEST(CrashWhileSaving, leftoverTemporaryFilesAreIgnoredAndLeftAlone)
{
    testing::ScratchFolder folder;
    const std::string scoreFile = folder.file("MultData.txt");
    ScoreTable stored = testing::defaultTable();
    stored[3] = {"8", "2", "6"};
    testing::writeBytes(scoreFile, testing::toText(stored));
    // What killed saves leave: a complete newer table, a cut one, and one
    // under the name this process's own saves use.
    ScoreTable newer = stored;
    newer[3] = {"9", "2", "7"};
    const std::string complete = scoreFile + ".4001.tmp";
    const std::string cut = scoreFile + ".4002.tmp";
    const std::string own = scoreFile + "." + std::to_string(::getpid()) + ".tmp";
    testing::writeBytes(complete, testing::toText(newer));
    testing::writeBytes(cut, testing::toText(newer).substr(0, 30));
    testing::writeBytes(own, "2,99,0,99\r\n");

    EXPECT_EQ(startAndLoad(folder.path().string()), stored);
    EXPECT_EQ(testing::readBytes(complete), testing::toText(newer));
    EXPECT_EQ(testing::readBytes(cut), testing::toText(newer).substr(0, 30));
    EXPECT_EQ(testing::readBytes(own), "2,99,0,99\r\n");
}

}  // namespace
}  // namespace trevnik
