// The five links through ShellExecuteA: what reaches the program the shell
// starts for them, and what the opener asks the shell.

#include "DesktopFixture.h"

#include "platform/win32/Win32UrlOpener.h"

#include <trevnik/Settings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::fileExists;
using testing::readFileBytes;
using testing::waitFor;
using testing::wideFromUtf8;

void setRegistryText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot create registry key " + testing::utf8FromWide(key));
    const LSTATUS status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                          DWORD((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("cannot set a value of registry key " + testing::utf8FromWide(key));
}

// The complete lines of a text; a last line still being written is left out.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Wine hands web addresses to the host's browser and mail addresses to its
// mail program, both named in its browser settings; the tests name the fake
// xdg-open and xdg-email that CMake puts first on PATH, which append what
// they receive to the host file $TREVNIK_OPENER_LOG. That has to come from
// the host's environment: Wine starts host programs with its own, not with
// the Windows one of the program that asked.
class WineBrowserTest : public testing::DesktopFixture {
protected:
    void SetUp() override
    {
        if (!testing::runsOnWine())
            GTEST_SKIP() << "on Windows the addresses would open the real browser and mail program";
        setRegistryText(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", L"Browsers", L"xdg-open");
        setRegistryText(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", L"Mailers", L"xdg-email");
        const char* hostLog = std::getenv("TREVNIK_OPENER_LOG");
        ASSERT_NE(hostLog, nullptr) << "the test's CMake file names the openers' log";
        log = testing::windowsPathOf(hostLog);
        ASSERT_FALSE(log.empty()) << hostLog;
        DeleteFileW(wideFromUtf8(log).c_str());
        DesktopFixture::SetUp();
    }

    std::string log;
};

TEST_F(WineBrowserTest, eachLinkReachesTheBrowserOrTheMailProgramWithItsAddress)
{
    const std::string scores = readFileBytes(programFolder + "\\MultData.txt");
    for (const char* control : {"AmazonPic", "MobPic", "WorksPic", "LblMailLink", "LblWebLink"})
        click(control);

    std::vector<std::string> expected{
        "xdg-open\t" + std::string(settings::kLinkRetailer), "xdg-open\t" + std::string(settings::kLinkMob),
        "xdg-open\t" + std::string(settings::kLinkWorks), "xdg-email\t" + std::string(settings::kLinkMail),
        "xdg-open\t" + std::string(settings::kLinkWeb)};
    std::sort(expected.begin(), expected.end());
    // The shell starts the openers without waiting for them.
    std::vector<std::string> received;
    const bool allCame = waitFor([&] {
        received = fileExists(log) ? linesOf(readFileBytes(log)) : std::vector<std::string>{};
        return received.size() >= expected.size();
    });
    std::sort(received.begin(), received.end());
    EXPECT_TRUE(allCame) << "no fake opener ran: is tests/windows/fake-openers first on PATH?";
    EXPECT_EQ(received, expected);

    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_EQ(readFileBytes(programFolder + "\\MultData.txt"), scores);
    EXPECT_EQ(app->game().macros().TableNumber, 0);
}

TEST_F(WineBrowserTest, noBrowserAtAllIsSilentAndTheGameGoesOn)
{
    setRegistryText(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", L"Browsers", L"trevnik-no-such-browser");
    setRegistryText(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", L"Mailers", L"trevnik-no-such-mailer");
    click("AmazonPic");
    click("LblMailLink");
    EXPECT_TRUE(toolkit.messages.empty());
    answerOneQuestion();
    EXPECT_EQ(mainWindow()["LblC7"].value, "1");
    EXPECT_TRUE(toolkit.messages.empty());
}

// A scheme of the tests' own, registered for this user, whose commands start
// the show probe, which sees exactly what the shell made of the request. Its
// default verb is not "open", so on Windows a request without a verb would
// start the other command; Wine takes "open" for an address without a verb,
// which ShellOpenerTest shows instead.
class ShellRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring probe = wideFromUtf8(platform::programFolder() + "\\trevnik_show_probe.exe");
        setRegistryText(classesRoot, schemeKey, nullptr, L"URL:Trevnik test");
        setRegistryText(classesRoot, schemeKey, L"URL Protocol", L"");
        setRegistryText(classesRoot, schemeKey + L"\\shell", nullptr, L"edit");
        for (const wchar_t* verb : {L"edit", L"open"})
            setRegistryText(classesRoot, schemeKey + L"\\shell\\" + verb + L"\\command", nullptr,
                            L"\"" + probe + L"\" " + verb + L" \"%1\"");
        log = scratch.file("probe.log");
        SetEnvironmentVariableW(L"TREVNIK_PROBE_LOG", wideFromUtf8(log).c_str());
    }
    void TearDown() override
    {
        RegDeleteTreeW(classesRoot, schemeKey.c_str());
        SetEnvironmentVariableW(L"TREVNIK_PROBE_LOG", nullptr);
    }

    // Windows reads a user's own classes from HKCU\Software\Classes; Wine 8
    // does not, and takes them from HKEY_CLASSES_ROOT only, which is the
    // tests' own prefix there.
    const bool onWine = testing::runsOnWine();
    const HKEY classesRoot = onWine ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER;
    const std::wstring schemeKey = onWine ? L"trevnik-test" : L"Software\\Classes\\trevnik-test";
    testing::ScratchFolder scratch;
    std::string log;
};

TEST_F(ShellRequestTest, addressReachesItsSchemesOpenCommandInTheAnsiCodePageWithANormalWindow)
{
    ASSERT_EQ(GetACP(), 1252u) << "the address below is spelt in code page 1252";
    EXPECT_TRUE(platform::win32::shellUrlOpener().open("trevnik-test://caf\u00E9/?a=1&b=2"));
    ASSERT_TRUE(waitFor([&] { return fileExists(log); })) << "the shell did not start the probe";
    const std::vector<std::string> record = linesOf(readFileBytes(log));
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0], "show=" + std::to_string(SW_SHOWNORMAL));
    EXPECT_NE(record[1].find("\" open \"trevnik-test://caf\u00E9/?a=1&b=2\""), std::string::npos) << record[1];
}

// What the opener asks ShellExecuteA, seen through a stand-in for it.
TEST(ShellOpenerTest, asksTheShellToOpenTheAddressInTheAnsiCodePageInANormalWindow)
{
    ASSERT_EQ(GetACP(), 1252u) << "the address below is spelt in code page 1252";
    using Text = std::optional<std::string>;
    struct Request {
        HWND owner;
        Text verb, file, parameters, folder;
        INT show;
    };
    const auto text = [](LPCSTR given) { return given ? Text(given) : std::nullopt; };
    std::vector<Request> asked;
    const auto opener = platform::win32::shellUrlOpenerThrough(
        [&](HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show) {
            asked.push_back({owner, text(verb), text(file), text(parameters), text(folder), show});
            return reinterpret_cast<HINSTANCE>(std::intptr_t(42));
        });

    EXPECT_TRUE(opener->open("mailto:caf\u00E9@example.com?subject=Times%20tables&body=a"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].owner, nullptr);
    EXPECT_EQ(asked[0].verb, Text("open"));
    EXPECT_EQ(asked[0].file, Text("mailto:caf\xE9@example.com?subject=Times%20tables&body=a"));
    EXPECT_EQ(asked[0].parameters, std::nullopt);
    EXPECT_EQ(asked[0].folder, std::nullopt);
    EXPECT_EQ(asked[0].show, SW_SHOWNORMAL);
}

}  // namespace
}  // namespace trevnik
