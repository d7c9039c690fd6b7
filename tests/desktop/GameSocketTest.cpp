// The Linux game guard's socket on its own, in one process: which spellings of
// a folder are the same game, what a later start hands the holder, and that
// nothing is left behind or written to the folder.

#include "Fakes.h"
#include "ScopedEnv.h"

#include "platform/posix/GameSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using platform::posix::claimFolder;
using platform::posix::GameSocket;
using platform::posix::RaiseRequest;
using testing::ScopedEnv;
using testing::ScratchFolder;

// Serves a held socket's requests on a thread of its own, as the game's event
// loop would, and keeps what each one asked.
class Holder {
public:
    explicit Holder(std::unique_ptr<GameSocket> socket) : m_socket(std::move(socket))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd wait{m_socket->descriptor(), POLLIN, 0};
                if (::poll(&wait, 1, 20) > 0)
                    m_socket->serve([this](const RaiseRequest& r) {
                        const std::lock_guard lock(m_mutex);
                        m_requests.push_back(r);
                    });
            }
        });
    }
    ~Holder()
    {
        m_stop = true;
        m_thread.join();
    }

    std::vector<RaiseRequest> requests()
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    std::unique_ptr<GameSocket> m_socket;
    std::mutex m_mutex;
    std::vector<RaiseRequest> m_requests;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

std::vector<fs::path> entries(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

class GameSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(game());
        fs::create_directories(scratch.file("copy"));
        fs::create_directory_symlink(game(), scratch.file("link"));
        testing::writeBytes(game() + "/MultData.txt", "2,0,0,0\r\n");
    }
    std::string game() const { return scratch.file("game"); }

    ScratchFolder scratch;
};

TEST_F(GameSocketTest, laterStartOfTheSameFolder_asksTheHolderWithItsToken)
{
    auto first = claimFolder(game());
    ASSERT_NE(first.held, nullptr);
    EXPECT_FALSE(first.heldElsewhere);
    Holder holder(std::move(first.held));

    const ScopedEnv token("XDG_ACTIVATION_TOKEN", "wayland-token-1");
    const std::string spellings[] = {game(), game() + "/", scratch.file("link"), scratch.file("copy") + "/../game"};
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        const auto later = claimFolder(spelling);
        EXPECT_TRUE(later.heldElsewhere);
        EXPECT_EQ(later.held, nullptr);
    }
    const auto requests = holder.requests();
    ASSERT_EQ(requests.size(), std::size(spellings)) << "each later start waits for its answer";
    EXPECT_EQ(requests[0].activationToken, "wayland-token-1");

    // None, or one that cannot travel on its line.
    for (const auto& none : {std::optional<std::string>(), std::optional<std::string>("two\nlines")}) {
        const ScopedEnv noToken("XDG_ACTIVATION_TOKEN", none);
        EXPECT_TRUE(claimFolder(game()).heldElsewhere);
        EXPECT_EQ(holder.requests().back().activationToken, "");
    }
}

TEST_F(GameSocketTest, copyInAnotherFolder_isAnotherGame)
{
    auto first = claimFolder(game());
    ASSERT_NE(first.held, nullptr);
    auto copy = claimFolder(scratch.file("copy"));
    EXPECT_NE(copy.held, nullptr);
    EXPECT_FALSE(copy.heldElsewhere);
}

TEST_F(GameSocketTest, releasedFolder_isTakenByTheNextStart)
{
    auto first = claimFolder(game());
    ASSERT_NE(first.held, nullptr);
    first.held.reset();
    auto next = claimFolder(game());
    EXPECT_NE(next.held, nullptr);
    EXPECT_EQ(entries(game()), std::vector<fs::path>{"MultData.txt"});
}

TEST_F(GameSocketTest, holderThatClosesWithoutAnswering_isTakenOver)
{
    // A holder whose main window closes while a later start waits: the
    // pending request is dropped unanswered, and the later start takes the
    // folder instead of ending.
    auto first = claimFolder(game());
    ASSERT_NE(first.held, nullptr);
    std::thread closer([&] {
        pollfd wait{first.held->descriptor(), POLLIN, 0};
        ::poll(&wait, 1, 10000);
        first.held.reset();
    });
    auto later = claimFolder(game());
    closer.join();
    EXPECT_NE(later.held, nullptr);
    EXPECT_FALSE(later.heldElsewhere);
}

TEST_F(GameSocketTest, killedHolder_leavesNothingThatBlocksTheNextStart)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto claim = claimFolder(game());
        const char held = claim.held ? 'y' : 'n';
        // The parent's read fails when this does not arrive.
        if (::write(ready[1], &held, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    auto next = claimFolder(game());
    EXPECT_NE(next.held, nullptr);
    EXPECT_EQ(entries(game()), std::vector<fs::path>{"MultData.txt"});
}

TEST_F(GameSocketTest, folderThatCannotBeExamined_setsUpNoGuard)
{
    for (const std::string& folder : {scratch.file("missing"), game() + "/MultData.txt", std::string()}) {
        SCOPED_TRACE(folder);
        const auto claim = claimFolder(folder);
        EXPECT_EQ(claim.held, nullptr);
        EXPECT_FALSE(claim.heldElsewhere);
    }
}

}  // namespace
}  // namespace trevnik
