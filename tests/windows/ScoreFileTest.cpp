// The score file as Windows keeps it: 8-bit text in the ANSI code page with
// CR LF line ends, written through the wide file API.

#include "WinText.h"

#include "Fakes.h"

#include "platform/Error.h"
#include "platform/FileOps.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::readFileBytes;
using testing::ScratchFolder;

class ScoreFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // wine-run.sh starts Wine in the C locale, which Wine maps to the
        // Western code page; the expected bytes below are that code page's.
        ASSERT_EQ(GetACP(), 1252u) << "the expected bytes are those of code page 1252";
    }

    ScratchFolder folder;
};

TEST_F(ScoreFileTest, writesTheAnsiCodePageWithCrLfAndReadsItBack)
{
    const std::string path = folder.file("MultData.txt");
    // "é" and "€" are in the code page; "ж" is not and so is stored as '?'.
    platform::replaceTextFile(platform::systemFileOps(), path, {"2,1,0,1", "caf\u00E9 5\u20AC", "\u0436"});

    EXPECT_EQ(readFileBytes(path), "2,1,0,1\r\ncaf\xE9 5\x80\r\n?\r\n");
    EXPECT_EQ(platform::readTextLines(platform::systemFileOps(), path, 11, 4096).lines,
              (std::vector<std::string>{"2,1,0,1", "caf\u00E9 5\u20AC", "?"}));
}

TEST_F(ScoreFileTest, bytesWrittenByAnotherProgramDecodeWithTheCodePage)
{
    const std::string path = folder.file("MultData.txt");
    testing::writeBytes(path, "Gr\xFC\xDF" "e\r\n\x96\r\n");
    EXPECT_EQ(platform::readTextLines(platform::systemFileOps(), path, 11, 4096).lines,
              (std::vector<std::string>{"Gr\u00FC\u00DFe", "\u2013"}));
}

TEST_F(ScoreFileTest, fileHeldForDeletionByASaveStillReads)
{
    // A save that has just renamed its temporary file into place holds the
    // new file for deletion until it closes it; a start-up reading the
    // scores at that moment must not be refused.
    const std::string path = folder.file("MultData.txt");
    platform::replaceTextFile(platform::systemFileOps(), path, {"2,1,0,1"});
    const HANDLE renamer = CreateFileW(testing::wideFromUtf8(path).c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(renamer, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(platform::readTextLines(platform::systemFileOps(), path, 11, 4096).lines,
              std::vector<std::string>{"2,1,0,1"});
    CloseHandle(renamer);
}

}  // namespace
}  // namespace trevnik
