// The score file while another handle holds it, as a virus scanner, the
// search indexer or a sync client does for a moment after a file changes.
// The holder is a handle of this process: Wine checks every handle in its
// server, so one of the same process refuses as another program's would.
// The file operations wait on a clock of the test's own, whose pauses take
// no time and end the hold when the test says.

#include "WinText.h"

#include "Fakes.h"

#include "platform/Error.h"
#include "platform/TextFile.h"
#include "platform/win32/Win32FileOps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::readFileBytes;
using testing::ScratchFolder;
using testing::wideFromUtf8;

class HoldingClock final : public platform::RetryClock {
public:
    milliseconds now() override { return m_now; }
    void sleep(milliseconds pause) override
    {
        pauses.push_back(pause);
        m_now += pause;
        if (releaseAt && m_now >= *releaseAt && release) {
            release();
            release = nullptr;
        }
    }

    std::optional<milliseconds> releaseAt;
    std::function<void()> release;
    std::vector<milliseconds> pauses;

private:
    milliseconds m_now{1000};
};

enum class Operation { Save, Read, Trial };

struct HoldCase {
    const char* name;
    Operation operation;
    DWORD share;                        // the holder's share mode
    std::optional<milliseconds> hold;   // nullopt: held for as long as it is tried
    bool refused;                       // the operation fails in the end
    bool waits;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class HeldFileTest : public ::testing::Test {
protected:
    void SetUp() override { platform::replaceTextFile(*files, path, {"7,3,1,2"}); }

    void holdFile(DWORD share)
    {
        holder = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << GetLastError();
        clock.release = [this] { releaseFile(); };
    }
    void releaseFile()
    {
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
    }
    void TearDown() override { releaseFile(); }

    std::vector<std::string> folderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    milliseconds waited() const
    {
        milliseconds total{0};
        for (const auto pause : clock.pauses)
            total += pause;
        return total;
    }

    ScratchFolder folder;
    std::string path = folder.file("MultData.txt");
    HoldingClock clock;
    std::unique_ptr<platform::FileOps> files = platform::win32::makeWin32FileOps(clock);
    HANDLE holder = INVALID_HANDLE_VALUE;
};

class HoldTest : public HeldFileTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, isWaitedForAboutTwoSecondsThenGivenUpWithTheOldFileIntact)
{
    const HoldCase& c = GetParam();
    holdFile(c.share);
    clock.releaseAt = c.hold.has_value() ? std::optional(clock.now() + *c.hold) : std::nullopt;

    std::optional<platform::ErrorKind> failure;
    bool trialSaysReplaceable = false;
    std::vector<std::string> read;
    try {
        switch (c.operation) {
        case Operation::Save:
            platform::replaceTextFile(*files, path, {"7,4,1,3"});
            break;
        case Operation::Read:
            read = platform::readTextLines(*files, path, 11, 4096).lines;
            break;
        case Operation::Trial:
            trialSaysReplaceable = files->canReplace(path);
            break;
        }
    } catch (const platform::Error& error) {
        failure = error.kind();
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }

    EXPECT_EQ(failure, c.refused ? std::optional(platform::ErrorKind::FileBusy) : std::nullopt);
    EXPECT_EQ(!clock.pauses.empty(), c.waits);
    for (std::size_t i = 1; i < clock.pauses.size(); ++i)
        EXPECT_GE(clock.pauses[i], clock.pauses[i - 1]) << "the pauses grow";
    if (c.waits && c.hold) {
        EXPECT_GE(waited(), *c.hold);
        EXPECT_LT(waited(), *c.hold * 2) << "tried again soon after the hold ended";
    }
    if (c.waits && !c.hold) {
        EXPECT_GE(waited(), 1500ms);
        EXPECT_LE(waited(), platform::kHeldFilePatience);
    }

    releaseFile();
    const bool saved = c.operation == Operation::Save && !c.refused;
    EXPECT_EQ(readFileBytes(path), saved ? "7,4,1,3\r\n" : "7,3,1,2\r\n");
    EXPECT_EQ(folderNames(), std::vector<std::string>{"MultData.txt"}) << "no temporary file is left";
    if (c.operation == Operation::Read && !c.refused) {
        EXPECT_EQ(read, std::vector<std::string>{"7,3,1,2"});
    }
    if (c.operation == Operation::Trial) {
        EXPECT_TRUE(trialSaysReplaceable) << "a hold is no refusal";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HoldTest,
    ::testing::Values(
        // A rename over an open file is refused whatever the holder shares.
        HoldCase{"saveSharingAll_300ms", Operation::Save, kShareAll, 300ms, false, true},
        HoldCase{"saveSharingAll_long", Operation::Save, kShareAll, std::nullopt, true, true},
        HoldCase{"saveSharingNothing_300ms", Operation::Save, 0, 300ms, false, true},
        HoldCase{"saveSharingNothing_long", Operation::Save, 0, std::nullopt, true, true},
        HoldCase{"saveSharingRead_long", Operation::Save, FILE_SHARE_READ, std::nullopt, true, true},
        // Reading is refused only by a holder that does not share it.
        HoldCase{"readSharingAll", Operation::Read, kShareAll, std::nullopt, false, false},
        HoldCase{"readSharingNothing_300ms", Operation::Read, 0, 300ms, false, true},
        HoldCase{"readSharingNothing_long", Operation::Read, 0, std::nullopt, true, true},
        // The start-up's trial of whether the file may be replaced.
        HoldCase{"trialSharingAll", Operation::Trial, kShareAll, std::nullopt, false, false},
        HoldCase{"trialSharingRead_300ms", Operation::Trial, FILE_SHARE_READ, 300ms, false, true},
        HoldCase{"trialSharingNothing_long", Operation::Trial, 0, std::nullopt, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeldFileTest, aFileHeldWithoutSharingIsStillAFile)
{
    // Taken for missing, it would be made anew with no scores once the hold
    // is over.
    holdFile(0);
    EXPECT_TRUE(files->isRegularFile(path));
    EXPECT_FALSE(files->isRegularFile(folder.file("missing.txt")));
}

TEST_F(HeldFileTest, aFolderInTheWayIsRefusedAtOnce)
{
    // Creating the temporary file, or renaming it over the score file, is
    // refused as in a folder that may not be written: no hold to wait out.
    for (const std::string& inTheWay : {platform::temporaryPathFor(path), path}) {
        SCOPED_TRACE(inTheWay);
        std::filesystem::remove(inTheWay);
        std::filesystem::create_directory(inTheWay);
        try {
            platform::replaceTextFile(*files, path, {"7,4,1,3"});
            ADD_FAILURE() << "saved with a folder in the way";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.kind(), platform::ErrorKind::FileIo) << error.what();
        }
        EXPECT_TRUE(std::filesystem::is_directory(inTheWay));
        EXPECT_TRUE(clock.pauses.empty());
        std::filesystem::remove(inTheWay);
    }
}

}  // namespace
}  // namespace trevnik
