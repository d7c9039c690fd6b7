#pragma once
// The program put together as on a player's machine, driven through the fake
// toolkit but with Windows' own scripting shell and ShellExecuteA: the
// program is a copy of the game driver in a folder whose name has a space
// and a letter outside ASCII.

#include "WinText.h"

#include "Fakes.h"

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "platform/ProgramLocation.h"
#include "platform/ScriptingShell.h"
#include "platform/win32/Win32UrlOpener.h"
#include "screens/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace trevnik::testing {

class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        programFolder = scratch.path().string() + "\\Trevnik \u00DCbung";
        installProgram(programFolder);
        app = std::make_unique<screens::Application>(
            toolkit,
            quiz::Services{platform::systemFileOps(), random, [this] { return programFolder; },
                           [] { return std::string("Trevnik.exe"); }},
            platform::createScriptingShell, platform::win32::shellUrlOpener());
        app->start();
    }

    // A copy of the game driver as "Trevnik.exe" in a new folder.
    static void installProgram(const std::string& folder)
    {
        ASSERT_TRUE(CreateDirectoryW(wideFromUtf8(folder).c_str(), nullptr)) << folder << ": " << GetLastError();
        const std::string driver = platform::programFolder() + "\\trevnik_game_driver.exe";
        ASSERT_TRUE(CopyFileW(wideFromUtf8(driver).c_str(), wideFromUtf8(folder + "\\Trevnik.exe").c_str(), TRUE))
            << driver << ": " << GetLastError();
    }

    void click(const std::string& control) { toolkit.events.at(0).click.at(control)(); }
    FakeForm& mainWindow() { return *toolkit.forms.at(0); }

    // Plays one right answer of the 7 times table.
    void answerOneQuestion()
    {
        click("Cmd7");
        mainWindow()["TxtAnswer"].value = std::to_string(app->game().macros().ExpectedAnswer);
        click("CmdSubmit");
    }

    ScratchFolder scratch;
    FakeToolkit toolkit;
    platform::RandomGenerator random;
    std::string programFolder;
    std::unique_ptr<screens::Application> app;
};

// Waits for what another process does; a guard against one that never comes,
// not a measure of speed.
inline bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace trevnik::testing
