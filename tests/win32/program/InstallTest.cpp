// The Windows Installer package as a school's administrator deploys it:
// installed silently, the program started as its Start-menu shortcut starts
// it and played, upgraded by a higher version made from the same source, a
// downgrade refused, and removed, leaving only the child's scores.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"
#include "tests/windows/ShellLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::Scores;
using testing::TrevnikProcess;
using testing::utf8FromWide;
using testing::wideFromUtf8;

// An unset variable gives an empty string, the same as one set to nothing.
std::string environment(const wchar_t* name)
{
    const wchar_t* value = _wgetenv(name);
    return value ? utf8FromWide(value) : std::string();
}

// msiexec's own exit code, whole: under Wine the Linux side sees it cut to
// eight bits.
DWORD runMsiexec(const std::string& arguments)
{
    // CreateProcessW may write into the command line it is given, so this is a modifiable string
    // passed by `data()`, not a literal.
    std::wstring command = L"msiexec.exe " + wideFromUtf8(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        throw std::runtime_error("msiexec did not start: error " + std::to_string(GetLastError()));
    // Waits at most two minutes. If msiexec is still running then, the code read below is
    // STILL_ACTIVE (259), which a caller expecting 0 sees as a failure.
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::string registryText(HKEY root, const std::wstring& key, const wchar_t* name)
{
    wchar_t value[1024];
    // The size goes in as bytes, 2048 for 1024 wide characters. A value that is missing, longer
    // than that or not a REG_SZ ends in the empty string; one that is read is always
    // zero-terminated by RegGetValueW.
    DWORD size = sizeof value;
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return utf8FromWide(value);
}

DWORD registryNumber(HKEY root, const std::wstring& key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // 0xFFFFFFFF stands for a value that is missing or not a DWORD, so neither can pass for the 1
    // or 0 of a flag.
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    return value;
}

bool keyExists(HKEY root, const wchar_t* key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

const std::wstring kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The Add/Remove Programs entries named Trevnik, by their keys.
std::vector<std::wstring> trevnikEntries()
{
    std::vector<std::wstring> found;
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstall.c_str(), 0, KEY_READ, &uninstall) != ERROR_SUCCESS)
        return found;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExW replaces the length with that of the name it found, so it is set anew for
        // each key. Otherwise a short name would leave too little room for a longer one after it.
        // 256 holds the longest key name, 255 characters, and its terminator.
        DWORD length = 256;
        if (RegEnumKeyExW(uninstall, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // The whole path below HKEY_LOCAL_MACHINE is kept, so a caller can hand an entry straight
        // to registryText or registryNumber.
        const std::wstring key = kUninstall + L"\\" + name;
        if (registryText(HKEY_LOCAL_MACHINE, key, L"DisplayName") == "Trevnik")
            found.push_back(key);
    }
    RegCloseKey(uninstall);
    return found;
}

// Everything below the folder, relative to it, with subfolders listed as well as their files: one
// file in `licences` gives both "licences" and "licences\\GPL-2.txt". A folder that cannot be
// opened gives an empty set, not an exception.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(wideFromUtf8(folder), error))
        names.insert(utf8FromWide(std::filesystem::relative(entry.path(), wideFromUtf8(folder)).wstring()));
    return names;
}

bool exists(const std::string& path)
{
    // True for a folder as well as a file.
    return GetFileAttributesW(wideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each test installs into the real Program Files, registry and roaming folder of the machine, so
// two of them cannot run at the same time. Both ends of a test clear that state, which lets the
// tests run in any order.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing::haveDisplay());
        lower = testing::windowsPathOf(TREVNIK_TEST_MSI_LOWER);
        higher = testing::windowsPathOf(TREVNIK_TEST_MSI_HIGHER);
        ASSERT_FALSE(lower.empty());
        installFolder = environment(L"ProgramFiles") + "\\Trevnik";
        scores = environment(L"APPDATA") + "\\Trevnik";
        shortcut = environment(L"APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Trevnik.lnk";
        // Clears what an interrupted run left behind. It uses the package and score paths, so it
        // comes after they are set.
        removeEverything();
    }
    void TearDown() override { removeEverything(); }

    void removeEverything()
    {
        // The exit codes are ignored: usually at most one of the packages is installed, and
        // removing the other fails. Both are tried because a test can stop before or after its
        // upgrade. The scores outlive an uninstall, so they are deleted separately.
        runMsiexec("/x \"" + higher + "\" /qn");
        runMsiexec("/x \"" + lower + "\" /qn");
        std::filesystem::remove_all(wideFromUtf8(scores));
    }

    // Started as the Start-menu shortcut starts it: its target, in its
    // working folder.
    std::unique_ptr<TrevnikProcess> startFromTheShortcut()
    {
        const testing::ShellLink link = testing::parseShellLink(testing::readFileBytes(shortcut));
        EXPECT_EQ(link.targetPath, installFolder + "\\Trevnik.exe");
        return std::make_unique<TrevnikProcess>(link.targetPath, link.workingDirectory);
    }

    // Answers one question of the 7 times table and counts it in `played`, which thereby holds the
    // table the program should show and save.
    void answerRight(TrevnikProcess& program)
    {
        // Sent, not posted: the click has been handled when this returns, so the question can be
        // read at once.
        SendMessageW(program.control("Cmd7"), BM_CLICK, 0, 0);
        int multiplier = 0;
        int table = 0;
        ASSERT_TRUE(testing::parseQuestion(program.text("LblQuestion"), multiplier, table));
        // One WM_CHAR for each digit: 6 times 7 types '4', then '2'.
        for (const char digit : std::to_string(multiplier * table))
            SendMessageW(program.control("TxtAnswer"), WM_CHAR, WPARAM(digit), 0);
        SendMessageW(program.control("CmdSubmit"), BM_CLICK, 0, 0);
        played.count(7, true);
    }

    void saveAndExit(TrevnikProcess& program)
    {
        // Posted, so this thread does not wait inside the click while the program shuts down;
        // waitForExit does the waiting. The exit code starts at 1 so that one never filled in
        // cannot pass for success.
        PostMessageW(program.control("CmdExit"), BM_CLICK, 0, 0);
        DWORD exitCode = 1;
        ASSERT_TRUE(program.waitForExit(exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    std::string lower;
    std::string higher;
    std::string installFolder;
    std::string scores;
    std::string shortcut;
    Scores played;
    const std::set<std::string> kInstalledFiles{"FONTS.md", "Trevnik.exe", "licences",
                                               "licences\\GPL-2.txt", "licences\\LICENSE-Liberation.txt",
                                               "licences\\OFL-Liberation.txt", "licences\\OFL-Quicksand.txt"};
};

TEST_F(InstallTest, installedPlayedUpgradedAndRemoved_keepsTheChildsScoresInTheRoamingFolder)
{
    ASSERT_EQ(runMsiexec("/i \"" + lower + "\" /qn"), 0u);
    EXPECT_EQ(namesIn(installFolder), kInstalledFiles);
    EXPECT_TRUE(exists(shortcut));
    std::vector<std::wstring> entries = trevnikEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(registryText(HKEY_LOCAL_MACHINE, entries[0], L"DisplayVersion"), TREVNIK_TEST_MSI_LOWER_VERSION);
    EXPECT_NE(registryText(HKEY_LOCAL_MACHINE, entries[0], L"Publisher"), "");
    EXPECT_EQ(registryNumber(HKEY_LOCAL_MACHINE, entries[0], L"NoModify"), 1u);
    EXPECT_EQ(registryNumber(HKEY_LOCAL_MACHINE, entries[0], L"NoRepair"), 1u);

    // Wine runs it as an administrator: only knowing itself installed keeps
    // the scores out of the folder it could write.
    {
        const auto program = startFromTheShortcut();
        ASSERT_TRUE(testing::waitForCells(*program, Scores{}));
        answerRight(*program);
        ASSERT_TRUE(testing::waitForFile(scores + "\\MultData.txt", played.fileBytes()));
        saveAndExit(*program);
    }
    // The same list after a game as before it: playing wrote nothing beside the installed program.
    EXPECT_EQ(namesIn(installFolder), kInstalledFiles);

    ASSERT_EQ(runMsiexec("/i \"" + higher + "\" /qn"), 0u);
    entries = trevnikEntries();
    ASSERT_EQ(entries.size(), 1u) << "the upgrade left the older version's entry";
    EXPECT_EQ(registryText(HKEY_LOCAL_MACHINE, entries[0], L"DisplayVersion"), TREVNIK_TEST_MSI_HIGHER_VERSION);
    {
        const auto program = startFromTheShortcut();
        // The newer version shows the answer given in the older one, so the upgrade kept the score
        // file.
        EXPECT_TRUE(testing::waitForCells(*program, played));
        saveAndExit(*program);
    }

    // Any code but 0 counts as a refusal; the checks after it show that the newer version is still
    // the one installed.
    EXPECT_NE(runMsiexec("/i \"" + lower + "\" /qn"), 0u) << "the older version went over the newer one";
    entries = trevnikEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(registryText(HKEY_LOCAL_MACHINE, entries[0], L"DisplayVersion"), TREVNIK_TEST_MSI_HIGHER_VERSION);
    EXPECT_EQ(namesIn(installFolder), kInstalledFiles);

    ASSERT_EQ(runMsiexec("/x \"" + higher + "\" /qn"), 0u);
    EXPECT_FALSE(exists(installFolder));
    EXPECT_FALSE(exists(shortcut));
    EXPECT_TRUE(trevnikEntries().empty());
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, L"Software\\Trevnik"));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, L"Software\\Trevnik"));
    // The score file is all that remains there, with no temporary file next to it.
    EXPECT_EQ(namesIn(scores), std::set<std::string>{"MultData.txt"});
    EXPECT_EQ(testing::readFileBytes(scores + "\\MultData.txt"), played.fileBytes());
}

TEST_F(InstallTest, aCopyOfTheInstalledProgramElsewhereKeepsItsScoresBesideItself)
{
    ASSERT_EQ(runMsiexec("/i \"" + lower + "\" /qn"), 0u);
    testing::ScratchFolder stick;
    const std::string copy = stick.file("Trevnik.exe");
    // TRUE makes the copy fail if the target already exists.
    ASSERT_TRUE(CopyFileW(wideFromUtf8(installFolder + "\\Trevnik.exe").c_str(), wideFromUtf8(copy).c_str(), TRUE));
    {
        // The installed program stays in place meanwhile, so the copy runs on a machine where
        // Trevnik is installed, but from another folder.
        TrevnikProcess program(copy, stick.path().string());
        ASSERT_TRUE(testing::waitForCells(program, Scores{}));
        answerRight(program);
        EXPECT_TRUE(testing::waitForFile(stick.file("MultData.txt"), played.fileBytes()));
        saveAndExit(program);
    }
    // Looked at once the program has ended, so that a save made on exit would be noticed too.
    EXPECT_FALSE(exists(scores + "\\MultData.txt"));
}

}  // namespace
}  // namespace trevnik
