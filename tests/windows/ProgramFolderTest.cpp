// Where the program finds itself and its score file on Windows, and the game
// played end to end from folders whose names the ANSI API could not carry.

#include "WinText.h"

#include "Fakes.h"

#include "platform/FileOps.h"
#include "platform/ProgramLocation.h"
#include "platform/Random.h"
#include "quiz/QuizState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::fileExists;
using testing::readFileBytes;
using testing::runProgram;
using testing::ScratchFolder;
using testing::utf8FromWide;
using testing::wideFromUtf8;

// Checks the program's folder and file name against the path Windows reports for the running
// module, then runs a copied game driver from folders with awkward names. Each folder case copies
// the driver in as Trevnik.exe, starts it with a different working folder and compares the score
// file byte for byte. The folder is handled as UTF-8 and widened for each direct Windows call.
std::string modulePath()
{
    std::wstring buffer(32768, L'\0');
    // GetModuleFileNameW returns the length without the terminator, so the resize cuts the buffer
    // to the path itself.
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size())));
    return utf8FromWide(buffer);
}

TEST(ProgramFolderTest, isTheExecutablesFolderAndTheGameAddsOneBackslash)
{
    const std::string folder = platform::programFolder();
    // The shortest path with a drive, such as "C:\", has three characters; the next check reads
    // the second and third.
    ASSERT_GE(folder.size(), 3u);
    EXPECT_EQ(folder.substr(1, 2), ":\\") << folder;
    EXPECT_NE(folder.back(), '\\') << folder;
    EXPECT_EQ(platform::programFileName(), "windows_test.exe");
    EXPECT_EQ(folder + "\\" + platform::programFileName(), modulePath());
    EXPECT_STREQ(platform::pathSeparator(), "\\");

    platform::RandomGenerator random;
    quiz::QuizState m(
        quiz::Services{platform::systemFileOps(), random, platform::programFolder, platform::programFileName});
    m.SetProgramFolder();
    EXPECT_EQ(m.ProgramFolder, folder + "\\");
}

struct FolderCase {
    const char* name;
    std::string folder;  // inside the scratch folder, UTF-8
};

// Lets a failing case print its folder's name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FolderCase& c) { return out << c.folder; }

class AwkwardFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
    // GoogleTest builds a new fixture for each case, so the cases do not share a folder.
    ScratchFolder scratch;
};

TEST_P(AwkwardFolderTest, gameKeepsItsScoresBesideTheProgram)
{
    const std::string folder = scratch.path().string() + "\\" + GetParam().folder;
    // The working folder differs from the program's, so a score file opened by a relative name
    // would turn up here.
    const std::string elsewhere = scratch.path().string() + "\\elsewhere";
    ASSERT_TRUE(CreateDirectoryW(wideFromUtf8(folder).c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(CreateDirectoryW(wideFromUtf8(elsewhere).c_str(), nullptr)) << GetLastError();
    const std::string driver = platform::programFolder() + "\\trevnik_game_driver.exe";
    const std::string program = folder + "\\Trevnik.exe";
    // TRUE makes the copy fail rather than overwrite a file that is already there.
    ASSERT_TRUE(CopyFileW(wideFromUtf8(driver).c_str(), wideFromUtf8(program).c_str(), TRUE))
        << driver << ": error " << GetLastError();

    const std::string errorFile = scratch.path().string() + "\\errors.txt";
    EXPECT_EQ(runProgram(program, "", elsewhere, errorFile), 0u) << readFileBytes(errorFile);

    std::string expected;
    // One line for each table from 2 to 12: "7,1,1,0" for the one that was played, and zeros such
    // as "2,0,0,0" for the others.
    for (int n = 2; n <= 12; ++n)
        expected += std::to_string(n) + (n == 7 ? ",1,1,0\r\n" : ",0,0,0\r\n");
    EXPECT_EQ(readFileBytes(folder + "\\MultData.txt"), expected);
    EXPECT_FALSE(fileExists(elsewhere + "\\MultData.txt")) << "the score file followed the working folder";
}

// GoogleTest accepts only letters, digits and underscores in a case's name, so the plain name is
// used and not the folder.
INSTANTIATE_TEST_SUITE_P(
    Folders, AwkwardFolderTest,
    ::testing::Values(FolderCase{"spaces", "Trevnik  Times Tables"},
                      FolderCase{"westernLetters", "\u00DCbungen f\u00FCr Kinder \u00E9\u20AC"},
                      // Outside the ANSI code page: only the wide API can name it.
                      FolderCase{"cyrillicAndGreek", "\u0422\u0430\u0431\u043B\u0438\u0446\u0430 \u03B1\u03B2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trevnik
