// A save reaches the disk in the order that survives a power cut: the new
// file's data synced, then renamed over the old one, then the folder synced,
// so that the rename itself is on the disk. Checked at the C library's door:
// this test is linked with fsync and rename wrapped (-Wl,--wrap), so every
// call the real file operations make is seen as the system gets it.

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "platform/TextFile.h"
#include "quiz/Game.h"
#include "tests/Fakes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> g_calls;

std::string pathOfDescriptor(int fd)
{
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length < 0 ? "fd " + std::to_string(fd) : std::string(target, std::size_t(length));
}

}  // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);

int __wrap_fsync(int fd)
{
    g_calls.push_back("fsync " + pathOfDescriptor(fd));
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to)
{
    g_calls.push_back(std::string("rename ") + from + " " + to);
    return __real_rename(from, to);
}
}

namespace trevnik {
namespace {

class DurableSaveTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }

    // The three steps of one save of `path`, in their order.
    static std::vector<std::string> durableSaveOf(const std::string& path)
    {
        const std::string temporary = platform::temporaryPathFor(path);
        return {"fsync " + temporary, "rename " + temporary + " " + path,
                "fsync " + std::filesystem::path(path).parent_path().string()};
    }

    testing::ScratchFolder folder;
    // The real path, as /proc names it.
    std::string path = std::filesystem::canonical(folder.path()).string() + "/MultData.txt";
};

TEST_F(DurableSaveTest, replacingAFileSyncsItsDataThenRenamesThenSyncsTheFolder)
{
    platform::replaceTextFile(platform::systemFileOps(), path, {"2,0,0,0"});
    EXPECT_EQ(g_calls, durableSaveOf(path));

    g_calls.clear();
    const std::string other = std::filesystem::path(path).replace_filename("Other.txt").string();
    platform::replaceWithCopy(platform::systemFileOps(), path, other);
    EXPECT_EQ(g_calls, durableSaveOf(other));
    EXPECT_EQ(testing::readBytes(other), "2,0,0,0\r\n");
}

TEST_F(DurableSaveTest, everyAnswerIsOnTheDiskBeforeTheGameGoesOn)
{
    testing::FakeToolkit toolkit;
    testing::FakeForm form{testing::gameControlNames()};
    platform::RandomGenerator random;
    const std::string programFolder = std::filesystem::path(path).parent_path().string();
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random, [&] { return programFolder; },
                                            [] { return std::string("Trevnik"); }});
    game.startUp(form);
    game.chooseTable(7);
    form["TxtAnswer"].value = std::to_string(game.macros().ExpectedAnswer);

    g_calls.clear();
    game.submitAnswer();
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_EQ(g_calls, durableSaveOf(path));
    EXPECT_NE(testing::readBytes(path).find("7,1,0,1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace trevnik
