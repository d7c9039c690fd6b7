// Where a real start keeps its scores on Linux: beside the program when its
// folder can hold them, else in the user's data folder. Each case copies the
// game driver into a folder of its own, sets the folder and the file up as a
// user would find them, plays one right and one wrong answer of the 7 times
// table, and compares every file and folder of the case with what should be
// there. Run as root, the test becomes the user nobody first: root writes
// through any permission.

#include "ScoreFileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using trevnik::testing::scoreFileWithSeven;

constexpr uid_t kNobody = 65534;

// The driver that the cases copy; under root, a copy that nobody may read,
// as the build folder may be in a home folder closed to others.
fs::path gDriver = TREVNIK_GAME_DRIVER;

std::string readBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "<unreadable>";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    ASSERT_TRUE(file.good()) << path;
}

// Every folder and file under `root` but the program, as path -> bytes
// ("<folder>" for a folder).
std::map<std::string, std::string> contentsOf(const fs::path& root)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (name == "program/Trevnik")
            continue;
        found[name] = entry.is_directory() ? "<folder>" : readBytes(entry.path());
    }
    return found;
}

struct DriverRun {
    int exitCode = -1;
    std::string errors;
};

DriverRun runDriver(const fs::path& program, const std::vector<std::string>& environment, const fs::path& errorFile)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    for (const auto& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors >= 0)
            ::dup2(errors, 2);
        // Started from elsewhere: the working folder plays no part.
        if (::chdir("/") == 0)
            ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    DriverRun run;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.errors = readBytes(errorFile);
    return run;
}

enum class UserData { Default, Awkward, Closed };

struct PlaceCase {
    const char* name;
    const char* existing;  // the file beside the program before the first start
    mode_t fileMode;
    const char* moved;     // the file in the user's folder before it
    mode_t folderMode;     // of the program's folder
    UserData userData;
    bool installed;        // the desktop entry installed beside the program
    int starts;
    // What should be there afterwards, relative to the case's folder, where
    // "program/" is the program's folder, "home/" the home folder and
    // "data home…/" the awkward XDG_DATA_HOME.
    std::map<std::string, std::string> expected;
    int exitCode;
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) { return out << c.name; }

const std::string kDefaultFile = "home/.local/share/Trevnik/MultData.txt";
const std::string kAwkwardHome = "data home 100% 'mine'";

// The user's data folder as the default makes it, with its parents.
std::map<std::string, std::string> defaultUserFolder(const std::string& scores)
{
    return {{"home/.local", "<folder>"},
            {"home/.local/share", "<folder>"},
            {"home/.local/share/Trevnik", "<folder>"},
            {kDefaultFile, scores}};
}

std::map<std::string, std::string> userFolderAlone()
{
    auto folders = defaultUserFolder("");
    folders.erase(kDefaultFile);
    return folders;
}

std::map<std::string, std::string> with(std::map<std::string, std::string> a,
                                        const std::map<std::string, std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

const std::string kOldScores = scoreFileWithSeven(3, 1);
const std::string kMovedScores = scoreFileWithSeven(5, 5);

const PlaceCase kCases[] = {
    {"writableFolder", nullptr, 0, nullptr, 0755, UserData::Default, false, 1,
     {{"program/MultData.txt", scoreFileWithSeven(1, 1)}}, 0},
    {"folderWithoutWritePermission", nullptr, 0, nullptr, 0555, UserData::Default, false, 1,
     defaultUserFolder(scoreFileWithSeven(1, 1)), 0},
    {"existingFileInWritableFolder", kOldScores.c_str(), 0644, nullptr, 0755, UserData::Default, false, 1,
     {{"program/MultData.txt", scoreFileWithSeven(4, 2)}}, 0},
    // Left as its owner made it, and copied.
    {"readOnlyFileInWritableFolder", kOldScores.c_str(), 0444, nullptr, 0755, UserData::Default, false, 1,
     with({{"program/MultData.txt", kOldScores}}, defaultUserFolder(scoreFileWithSeven(4, 2))), 0},
    // Copied at the first start, then played on from the copy.
    {"readOnlyFileInReadOnlyFolder", kOldScores.c_str(), 0444, nullptr, 0555, UserData::Default, false, 2,
     with({{"program/MultData.txt", kOldScores}}, defaultUserFolder(scoreFileWithSeven(5, 3))), 0},
    {"installedProgram", nullptr, 0, nullptr, 0755, UserData::Default, true, 1,
     defaultUserFolder(scoreFileWithSeven(1, 1)), 0},
    // Left as it is, and copied: kept there before the install.
    {"installedProgramCopiesAFileBesideIt", kOldScores.c_str(), 0644, nullptr, 0755, UserData::Default, true, 1,
     with({{"program/MultData.txt", kOldScores}}, defaultUserFolder(scoreFileWithSeven(4, 2))), 0},
    {"dataHomeWithSpacesPercentAndQuote", nullptr, 0, nullptr, 0555, UserData::Awkward, false, 1,
     {{kAwkwardHome, "<folder>"},
      {kAwkwardHome + "/Trevnik", "<folder>"},
      {kAwkwardHome + "/Trevnik/MultData.txt", scoreFileWithSeven(1, 1)}},
     0},
    // Nowhere to keep the scores: the start ends with the error.
    {"userFolderClosedToo", nullptr, 0, nullptr, 0555, UserData::Closed, false, 1, {}, 100},
    // Scores that cannot be read are neither copied nor saved over; the
    // user's folder is made to look for them there.
    {"unreadableFileInReadOnlyFolder", kOldScores.c_str(), 0000, nullptr, 0555, UserData::Default, false, 1,
     with({{"program/MultData.txt", "<unreadable>"}}, userFolderAlone()), 100},
    // Copied at an earlier start: that copy is played on, whatever became
    // of the file beside the program.
    {"earlierCopyOverAReadOnlyFile", kOldScores.c_str(), 0444, kMovedScores.c_str(), 0555, UserData::Default,
     false, 1, with({{"program/MultData.txt", kOldScores}}, defaultUserFolder(scoreFileWithSeven(6, 6))), 0},
    {"earlierCopyOverAnUnreadableFile", kOldScores.c_str(), 0000, kMovedScores.c_str(), 0555, UserData::Default,
     false, 1, with({{"program/MultData.txt", "<unreadable>"}}, defaultUserFolder(scoreFileWithSeven(6, 6))), 0},
};

class ScorePlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(::geteuid(), 0u) << "permissions do not bind root";
        char pattern[] = "/tmp/trevnik-place-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "home");
        fs::create_directories(root / "program");
        fs::create_directories(root / "share");
        fs::create_directories(root / "logs");
        fs::copy_file(gDriver, root / "program" / "Trevnik");
    }

    void TearDown() override
    {
        // Open everything up again so that it can be removed.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }

    fs::path root;
};

TEST_P(ScorePlaceTest, answersAreKeptInTheOnePlaceThatCanHoldThem)
{
    const PlaceCase& c = GetParam();
    const fs::path program = root / "program";
    if (c.installed) {
        // As an install lays it out: <prefix>/bin beside <prefix>/share.
        const fs::path entry = program / TREVNIK_INSTALLED_ENTRY;
        fs::create_directories(entry.parent_path());
        writeBytes(entry, "[Desktop Entry]\n");
    }
    if (c.moved) {
        fs::create_directories(root / "home/.local/share/Trevnik");
        writeBytes(root / kDefaultFile, c.moved);
    }
    if (c.existing) {
        writeBytes(program / "MultData.txt", c.existing);
        fs::permissions(program / "MultData.txt", fs::perms(c.fileMode));
    }
    std::vector<std::string> environment{"HOME=" + (root / "home").string(), "PATH=/usr/bin:/bin"};
    if (c.userData == UserData::Awkward)
        environment.push_back("XDG_DATA_HOME=" + (root / kAwkwardHome).string());
    if (c.userData == UserData::Closed) {
        fs::create_directories(root / "closed");
        fs::permissions(root / "closed", fs::perms(0555));
        environment.push_back("XDG_DATA_HOME=" + (root / "closed").string());
    }
    fs::permissions(program, fs::perms(c.folderMode));

    for (int start = 1; start <= c.starts; ++start) {
        const DriverRun run =
            runDriver(program / "Trevnik", environment, root / "logs" / ("start" + std::to_string(start)));
        EXPECT_EQ(run.exitCode, c.exitCode) << "start " << start << ": " << run.errors;
        if (c.exitCode == 100) {
            EXPECT_NE(run.errors.find("failed: "), std::string::npos) << run.errors;
        }
    }

    auto found = contentsOf(root);
    for (const char* ours : {"home", "program", "share", "logs", "closed"})
        found.erase(ours);
    for (auto it = found.begin(); it != found.end();) {
        const bool setUp = it->first.rfind("logs/", 0) == 0 || it->first.rfind("share/", 0) == 0;
        it = setUp ? found.erase(it) : std::next(it);
    }
    EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Places, ScorePlaceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv)
{
    if (::geteuid() == 0) {
        char pattern[] = "/tmp/trevnik-driver-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("cannot make a folder for the driver");
            return 1;
        }
        gDriver = fs::path(pattern) / "trevnik_game_driver";
        fs::copy_file(TREVNIK_GAME_DRIVER, gDriver);
        if (::chown(pattern, kNobody, kNobody) != 0 || ::chown(gDriver.c_str(), kNobody, kNobody) != 0) {
            std::perror("cannot give the driver to nobody");
            return 1;
        }
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            std::perror("cannot become the user nobody");
            return 1;
        }
        // Changing the user makes the process undumpable, and LeakSanitizer
        // cannot then inspect its own threads.
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (gDriver != TREVNIK_GAME_DRIVER) {
        std::error_code ignored;
        fs::remove_all(gDriver.parent_path(), ignored);
    }
    return result;
}
