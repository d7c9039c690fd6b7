// Where a real start keeps its scores on Windows when the program's folder
// cannot hold them: in Trevnik under the roaming application data folder,
// copied there from beside the program when a score file is there. The
// places are made by closed-places.sh; each case plays one right and one
// wrong answer of the 7 times table per start, then checks the user's file,
// the program's folder and that nothing else came into the user's folder.

#include "WinText.h"

#include "ScoreFileText.h"

#include "platform/win32/Win32FileOps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>

namespace trevnik {
namespace {

using testing::fileExists;
using testing::scoreFileWithSeven;
using testing::readFileBytes;
using testing::runProgram;
using testing::utf8FromWide;
using testing::wideFromUtf8;

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wideFromUtf8(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = utf8FromWide(found.cFileName);
        if (name != "." && name != "..")
            names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string environment(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value ? utf8FromWide(value) : std::string();
}

struct PlaceCase {
    const char* name;
    const char* folder;  // under the closed places
    int starts;
    bool besideBefore;   // the folder held the old scores
    int correct;         // the 7 times table's counts in the user's file
    int incorrect;
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) { return out << c.name; }

class ScorePlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override
    {
        const std::string top = environment(L"TREVNIK_CLOSED_PLACES");
        ASSERT_FALSE(top.empty()) << "run through closed-places.sh";
        places = testing::windowsPathOf(top);
        ASSERT_FALSE(places.empty()) << top;
        userFolder = environment(L"APPDATA") + "\\Trevnik";
        ASSERT_NE(userFolder, "\\Trevnik");
        clearUserFolder();
    }

    void TearDown() override { clearUserFolder(); }

    void clearUserFolder()
    {
        for (const auto& name : namesIn(userFolder))
            DeleteFileW(wideFromUtf8(userFolder + "\\" + name).c_str());
        RemoveDirectoryW(wideFromUtf8(userFolder).c_str());
    }

    std::string places;
    std::string userFolder;
};

TEST_P(ScorePlaceTest, scoresGoToTheRoamingApplicationDataFolder)
{
    const PlaceCase& c = GetParam();
    const std::string folder = places + "\\" + c.folder;
    const std::string errorFile = places + "\\errors.txt";
    for (int start = 1; start <= c.starts; ++start)
        EXPECT_EQ(runProgram(folder + "\\Trevnik.exe", "", places, errorFile), 0u) << readFileBytes(errorFile);

    EXPECT_EQ(namesIn(userFolder), std::set<std::string>{"MultData.txt"});
    if (fileExists(userFolder + "\\MultData.txt")) {
        EXPECT_EQ(readFileBytes(userFolder + "\\MultData.txt"), scoreFileWithSeven(c.correct, c.incorrect));
    }
    if (c.besideBefore) {
        EXPECT_EQ(namesIn(folder), (std::set<std::string>{"MultData.txt", "Trevnik.exe"}));
        EXPECT_EQ(readFileBytes(folder + "\\MultData.txt"), scoreFileWithSeven(3, 1));
    } else {
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"Trevnik.exe"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, ScorePlaceTest,
    ::testing::Values(PlaceCase{"readOnlyFolder", "closed\\empty", 1, false, 1, 1},
                      // Copied at the first start, then played on from the copy.
                      PlaceCase{"readOnlyFileInReadOnlyFolder", "closed\\scores", 2, true, 5, 3},
                      PlaceCase{"fileThatCannotBeReplacedInWritableFolder", "immutable", 1, true, 4, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the pauses it is asked for, and takes none.
class PauseCounter final : public platform::RetryClock {
public:
    std::chrono::milliseconds now() override { return m_now; }
    void sleep(std::chrono::milliseconds pause) override
    {
        ++pauses;
        m_now += pause;
    }
    int pauses = 0;

private:
    std::chrono::milliseconds m_now{0};
};

TEST_P(ScorePlaceTest, isKnownForAPlaceToAvoidWithoutWaiting)
{
    // No other program holds these files: a start must not wait there as
    // it would for one.
    const std::string path = places + "\\" + GetParam().folder + "\\MultData.txt";
    PauseCounter clock;
    const auto files = platform::win32::makeWin32FileOps(clock);
    EXPECT_FALSE(files->canReplace(path));
    if (GetParam().besideBefore) {
        files->readPieces(path, [](std::string_view) { return true; });
    }
    EXPECT_EQ(clock.pauses, 0);
}

}  // namespace
}  // namespace trevnik
