// "Create a desktop shortcut" through Windows' own "WScript.Shell": the
// shortcut file it leaves on the desktop, read back field by field.

#include "DesktopFixture.h"
#include "RedirectedDesktop.h"
#include "ShellLink.h"

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::fileExists;
using testing::parseShellLink;
using testing::readFileBytes;
using testing::RedirectedDesktop;
using testing::ShellLink;
using testing::utf8FromWide;
using testing::wideFromUtf8;

const char* const kShellLinkClsid = "00021401-0000-0000-C000-000000000046";
constexpr std::uint32_t kShowMaximised = 3;

std::string desktopFolder()
{
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return utf8FromWide(path);
}

class ShortcutTest : public testing::DesktopFixture {
protected:
    void SetUp() override
    {
        desktop = desktopFolder();
        ASSERT_FALSE(desktop.empty()) << "this user has no desktop folder";
        shortcut = desktop + "\\Quorrin.lnk";
        DeleteFileW(wideFromUtf8(shortcut).c_str());
        DesktopFixture::SetUp();
    }
    void TearDown() override { DeleteFileW(wideFromUtf8(shortcut).c_str()); }

    std::vector<std::string> quorrinFilesOnTheDesktop() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(wideFromUtf8(desktop))) {
            const std::string name = utf8FromWide(entry.path().filename().wstring());
            if (name.rfind("Quorrin", 0) == 0)
                names.push_back(name);
        }
        return names;
    }

    std::string desktop;
    std::string shortcut;
};

TEST_F(ShortcutTest, buttonPutsQuorrinOnTheDesktopWithItsFourValues)
{
    click("CmdShortcut");
    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();

    const ShellLink link = parseShellLink(readFileBytes(shortcut));
    EXPECT_EQ(link.headerSize, 0x4Cu);
    EXPECT_EQ(link.linkClsid, kShellLinkClsid);
    EXPECT_EQ(link.showCommand, kShowMaximised);
    EXPECT_EQ(link.targetPath, programFolder + "\\Trevnik.exe");
    EXPECT_EQ(link.workingDirectory, desktop);
    EXPECT_EQ(link.description, "Quorrin");
    EXPECT_EQ(link.arguments, "");
    EXPECT_EQ(quorrinFilesOnTheDesktop(), std::vector<std::string>{"Quorrin.lnk"});
}

TEST_F(ShortcutTest, secondClickAfterTheProgramMovedRewritesTheOneShortcut)
{
    click("CmdShortcut");
    const std::string moved = scratch.path().string() + "\\Moved \u00E9t\u00E9";
    installProgram(moved);
    programFolder = moved;
    click("CmdShortcut");

    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
    EXPECT_EQ(quorrinFilesOnTheDesktop(), std::vector<std::string>{"Quorrin.lnk"});
    const ShellLink link = parseShellLink(readFileBytes(shortcut));
    EXPECT_EQ(link.targetPath, moved + "\\Trevnik.exe");
    EXPECT_EQ(link.showCommand, kShowMaximised);
    EXPECT_EQ(link.description, "Quorrin");
}

TEST_F(ShortcutTest, targetOutsideTheAnsiCodePageIsKeptWhole)
{
    if (testing::runsOnWine())
        GTEST_SKIP() << "Wine writes a shortcut's target in the ANSI code page only, so these letters become '?'";
    const std::string folder = scratch.path().string() + "\\\u0422\u0430\u0431\u043B\u0438\u0446\u0430 \u03B1";
    installProgram(folder);
    programFolder = folder;
    click("CmdShortcut");
    ASSERT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
    EXPECT_EQ(parseShellLink(readFileBytes(shortcut)).targetPath, folder + "\\Trevnik.exe");
}

TEST_F(ShortcutTest, programStartedThroughTheShortcutKeepsItsScoresBesideItself)
{
    click("CmdShortcut");
    ASSERT_TRUE(fileExists(shortcut));

    // The shell starts the target in the desktop folder, maximised. Wine's
    // shell hands back no process for a shortcut, so the program tells
    // through a file of its own when it has finished. Reading the scores
    // while it still saves could make its save fail, or the read.
    const std::string finished = scratch.file("driver finished");
    SetEnvironmentVariableW(L"TREVNIK_DRIVER_FINISHED", wideFromUtf8(finished).c_str());
    const std::wstring file = wideFromUtf8(shortcut);
    const auto started = reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    SetEnvironmentVariableW(L"TREVNIK_DRIVER_FINISHED", nullptr);
    ASSERT_GT(started, 32) << "the shell did not start the shortcut";
    ASSERT_TRUE(testing::waitFor([&] { return fileExists(finished); })) << "the program did not finish";

    std::string expected;
    for (int n = 2; n <= 12; ++n)
        expected += std::to_string(n) + (n == 7 ? ",1,1,0\r\n" : ",0,0,0\r\n");
    EXPECT_EQ(readFileBytes(programFolder + "\\MultData.txt"), expected);
    EXPECT_FALSE(fileExists(desktop + "\\MultData.txt"));
}

TEST_F(ShortcutTest, missingDesktopFolderIsToldAndTheGameGoesOn)
{
    // In a program of its own: Wine's scripting shell keeps the desktop's
    // path once a process has looked it up, and this process has.
    const std::string missing = scratch.path().string() + "\\no desktop";
    const std::string output = scratch.file("driver output.txt");
    DWORD messages = 0;
    {
        const RedirectedDesktop redirect(missing);
        messages = testing::runProgram(programFolder + "\\Trevnik.exe", "shortcut", scratch.path().string(), output);
    }
    const std::string shown = readFileBytes(output);
    EXPECT_EQ(messages, 1u) << shown;
    EXPECT_EQ(shown.rfind("Desktop shortcut: The shortcut could not be put on the desktop.", 0), 0u) << shown;
    EXPECT_FALSE(fileExists(missing + "\\Quorrin.lnk"));
    EXPECT_FALSE(fileExists(shortcut));

    // The game went on: the answer after the message was counted and saved.
    EXPECT_NE(readFileBytes(programFolder + "\\MultData.txt").find("\r\n7,1,0,1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace trevnik
