// Both windows of Trevnik.exe as the screen shows them, in English and in
// each language it has a catalog for, saved as FrmApp.png and FrmInst.png in
// screenshots/<language>/ of the build folder for a person to look at and to
// compare with the Linux program's, and a few of their pixels checked
// against the layouts' colours.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"
#include "tests/ShippedCatalogs.h"
#include "tests/win32/WindowCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace trevnik {
namespace {

using testing::Capture;
using testing::TrevnikProcess;

using testing::ProgramLanguage;
using testing::settledCapture;

std::string screenshotPath(const ProgramLanguage& language, const std::string& name)
{
    const std::string onWine = testing::windowsPathOf(TREVNIK_SCREENSHOT_DIR);
    const std::string folder = (onWine.empty() ? std::string(TREVNIK_SCREENSHOT_DIR) : onWine) + "\\" + language.name;
    std::filesystem::create_directories(testing::wideFromUtf8(folder));
    return folder + "\\" + name;
}

std::string hex(std::uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(colour));
    return text;
}

// A control's rectangle in its window's client area.
RECT clientRectOf(HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class ScreenshotTest : public ::testing::TestWithParam<ProgramLanguage> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing::haveDisplay());
        testing::speak(GetParam().catalog);
        const std::string folder = testing::installTrevnik(scratch.path().string(), "Kid's 100% games");
        program = std::make_unique<TrevnikProcess>(folder + "\\Trevnik.exe", folder,
                                                   testing::environmentWithLang(GetParam().locale));
        program->mainWindow();
        ASSERT_TRUE(program->waitForFocusOn("CmdSubmit"));
    }
    void TearDown() override { testing::speak(""); }

    testing::ScratchFolder scratch;
    std::unique_ptr<TrevnikProcess> program;
};

TEST_P(ScreenshotTest, frmApp_isSavedAndShowsTheLayoutsColours)
{
    // Played as the Linux window test plays before its picture: three right
    // answers to the first question of the 7 times table, then one wrong.
    const HWND mainWindow = program->mainWindow();
    testing::clickOn(program->control("Cmd7"));
    ASSERT_TRUE(program->waitForFocusOn("TxtAnswer"));
    int multiplier = 0;
    int table = 0;
    ASSERT_TRUE(testing::waitUntil(
        [&] { return testing::parseQuestion(program->text("LblQuestion"), multiplier, table); }));
    testing::typeText(std::to_string(multiplier * 7));
    testing::pressKey(VK_RETURN);
    testing::pressKey(VK_RETURN);
    testing::clickOn(program->control("CmdSubmit"));
    testing::clickOn(program->control("TxtAnswer"));
    testing::pressKey(VK_BACK);
    testing::pressKey(VK_BACK);
    testing::pressKey(VK_BACK);
    testing::typeText(std::to_string(multiplier * 7 + 1));
    testing::pressKey(VK_RETURN);
    ASSERT_TRUE(testing::waitUntil([&] { return program->text("LblS7") == "2"; }));
    // Off the answer box, whose blinking caret would never let the picture
    // settle.
    testing::pressKey(VK_TAB);
    ASSERT_TRUE(program->waitForFocusOn("CmdInst"));

    const Capture shot = settledCapture(mainWindow);
    testing::writePng(shot, screenshotPath(GetParam(), "FrmApp.png"));

    // Between the heading and "Playing instructions" lies the bare window.
    const RECT heading = clientRectOf(program->control("Label1"));
    const RECT inst = clientRectOf(program->control("CmdInst"));
    ASSERT_LT(heading.right, inst.left);
    EXPECT_EQ(hex(shot.at((heading.right + inst.left) / 2, (inst.top + inst.bottom) / 2)), "FFFFC0")
        << "window back colour";
    struct Face {
        const char* control;
        const char* colour;
    };
    const Face faces[] = {
        {"Cmd7", "FFC0C0"}, {"Cmd12", "FFC0C0"}, {"TxtAnswer", "C0FFFF"},
        {"CmdInst", "C0FFFF"}, {"CmdSubmit", "C0FFC0"}, {"LblC7", "FFFFC0"},
    };
    for (const Face& face : faces)
        EXPECT_EQ(hex(shot.commonest(clientRectOf(program->control(face.control)))), face.colour) << face.control;
    for (const char* red : {"LblQuestion", "LblFeedback"})
        EXPECT_GT(shot.count(clientRectOf(program->control(red)), 0xFF0000), 0) << red << " is not written in red";
}

TEST_P(ScreenshotTest, frmInst_isSavedAndShowsItsGreenBackAndASystemButton)
{
    testing::clickOn(program->control("CmdInst"));
    const HWND instructionsWindow = program->waitForFrmInst();
    ASSERT_TRUE(program->waitForFocusOn("FrmInst.CmdClose"));
    const Capture shot = settledCapture(instructionsWindow);
    testing::writePng(shot, screenshotPath(GetParam(), "FrmInst.png"));

    EXPECT_EQ(hex(shot.commonest({0, 0, shot.width, shot.height})), "C0FFC0") << "window back colour";
    const HWND close = testing::controlOf(instructionsWindow, testing::frmInstNames(), "CmdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_NE(hex(shot.commonest(clientRectOf(close))), "C0FFC0") << "Close is not drawn as a system button";
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotTest, ::testing::ValuesIn(testing::programLanguages()),
                         [](const ::testing::TestParamInfo<ProgramLanguage>& language) { return language.param.name; });

}  // namespace
}  // namespace trevnik
