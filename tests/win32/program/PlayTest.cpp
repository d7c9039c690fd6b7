// Trevnik.exe played from outside as a child plays it: copied into a folder
// with an awkward name, started as a process of its own, clicked and typed
// at with real input, and read back through its windows' texts, its focus
// and the score file beside it.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"
#include "tests/windows/RedirectedDesktop.h"
#include "tests/windows/ShellLink.h"
#include "screens/MainWindow.h"
#include "screens/InstructionsWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace trevnik {
namespace {

using testing::bringToFront;
using testing::clickOn;
using testing::MessageDialog;
using testing::pressKey;
using testing::Scores;
using testing::TrevnikProcess;
using testing::typeText;
using testing::waitUntil;

// Lines as a label shows them: a system label breaks a line at a carriage
// return, a line feed or both, so the toolkit may hand it either.
std::string asShown(const std::string& text)
{
    // A pair of carriage return and line feed counts as one break: the return is dropped and the
    // feed after it is kept. "a\r\nb\rc" becomes "a\nb\nc", while "\r\r\n" stays two breaks, since
    // the first return has no feed right behind it.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i] == '\r' ? '\n' : text[i];
    }
    return lines;
}

// Googletest builds a new fixture for each test, so a test begins with its own folder, its own
// copy of the program and a zero tally. The helpers click and type, add the outcome to the tally,
// then wait until the program's windows and file agree with it.
class PlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so without a display the tests
        // fail at once rather than wait for windows.
        ASSERT_TRUE(testing::haveDisplay());
        folder = testing::installTrevnik(scratch.path().string(), "Kid's 100% games");
        exe = folder + "\\Trevnik.exe";
        scoreFile = folder + "\\MultData.txt";
    }

    // Started from the scratch folder, not its own.
    std::unique_ptr<TrevnikProcess> start()
    {
        // With the two folders apart, a score file written relative to the current directory would
        // land in the scratch folder, and the waits for scoreFile would fail.
        return std::make_unique<TrevnikProcess>(exe, scratch.path().string());
    }

    // Clicks a table button and reads the question it poses.
    int chooseTable(TrevnikProcess& program, int table)
    {
        clickOn(program.control("Cmd" + std::to_string(table)));
        program.waitForInputHandled(program.mainWindow());
        int multiplier = 0;
        int shownTable = 0;
        std::string question;
        const bool posed = waitUntil([&] {
            // An empty feedback label and answer box with the focus in the box tell the new
            // question from a judged round, whose verdict and typed answer still show. Reading the
            // question before these hold could return the previous one.
            if (!program.text("LblFeedback").empty() || !program.text("TxtAnswer").empty() ||
                program.focusName() != "TxtAnswer")
                return false;
            // Last: the click has been handled once the rest holds.
            question = program.text("LblQuestion");
            return testing::parseQuestion(question, multiplier, shownTable);
        });
        EXPECT_TRUE(posed) << "question '" << question << "', feedback '" << program.text("LblFeedback")
                           << "', answer box '" << program.text("TxtAnswer") << "', focus on "
                           << program.focusName();
        // The expectation above does not end the function, so a question that never came gives 0
        // here. answer() looks at HasFailure() before it types anything.
        if (!posed)
            return 0;
        // The product is computed from the table asked for, which is right only if the question
        // names that same table. Multiplier 4 on the button for 7 gives 28.
        EXPECT_EQ(shownTable, table) << question;
        EXPECT_GE(multiplier, 1) << question;
        EXPECT_LE(multiplier, 11) << question;
        return multiplier * table;
    }

    // The keys go to whatever has the focus, so chooseTable() must have left it in the answer box.
    // Waiting for the text to appear keeps a following click or Enter from submitting half an
    // answer. An empty answer passes at once if the box is still empty.
    void typeAnswer(TrevnikProcess& program, const std::string& answer)
    {
        typeText(answer);
        EXPECT_TRUE(waitUntil([&] { return program.text("TxtAnswer") == answer; }))
            << "the answer box shows '" << program.text("TxtAnswer") << "', not '" << answer << "'";
    }

    // Answers a question of the table right or wrong and checks what the
    // program shows and saves.
    void answer(TrevnikProcess& program, int table, bool right, bool byEnter)
    {
        const int product = chooseTable(program, table);
        if (HasFailure())
            return;
        // One more than the product is a wrong answer that is still a number, so it gets a verdict
        // and no error message: for 4 times 7, 28 is right and 29 wrong.
        typeAnswer(program, std::to_string(right ? product : product + 1));
        if (byEnter)
            pressKey(VK_RETURN);
        else
            clickOn(program.control("CmdSubmit"));
        // The tally must be raised before the check, because the expected verdict, cells and file
        // bytes are all made from it. The other way round the check would wait for the totals of
        // the round before.
        scores.count(table, right);
        expectJudged(program, table, right);
    }

    // The label's text is what a screen reader says; the screen shows its
    // verdict alone.
    void expectJudged(TrevnikProcess& program, int table, bool right)
    {
        const std::string said = testing::spokenVerdict(right, table, scores);
        if (!waitUntil([&] { return program.text("LblFeedback") == said; })) {
            ADD_FAILURE() << "feedback: '" << program.text("LblFeedback") << "', not '" << said << "'";
            // The cells and the file are not looked at after a wrong verdict, which spares two
            // more waits for a round that has already failed.
            return;
        }
        EXPECT_TRUE(testing::waitForCells(program, scores));
        EXPECT_TRUE(testing::waitForFile(scoreFile, scores.fileBytes()));
    }

    // Both conditions matter to what follows: the box must be gone, and the main window must be in
    // front again, since typed keys go to the foreground window.
    void expectDismissed(TrevnikProcess& program, const MessageDialog& dialog)
    {
        EXPECT_TRUE(waitUntil([&] { return !IsWindow(dialog.window); })) << "the message box stays open";
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == program.mainWindow(); }))
            << "the main window is not active again";
    }

    // The program object is a local of each test body, so it is destroyed before this folder
    // object, which belongs to the fixture.
    testing::ScratchFolder scratch;
    std::string folder;
    std::string exe;
    std::string scoreFile;
    // What the program should have counted so far. Tests that judge no answer compare with a fresh
    // Scores{} instead.
    Scores scores;
};

TEST_F(PlayTest, firstStart_writesZerosAndEnterOnSubmitSaysNoAnswerWhileEscapeDoesNothing)
{
    const auto program = start();
    const HWND mainWindow = program->mainWindow();
    EXPECT_TRUE(testing::waitForFile(scoreFile, Scores{}.fileBytes()));
    EXPECT_TRUE(testing::cellsShow(*program, Scores{}));
    EXPECT_EQ(program->text("LblQuestion"), "");
    EXPECT_EQ(program->text("LblFeedback"), "");
    EXPECT_EQ(program->text("TxtAnswer"), "");
    ASSERT_TRUE(program->waitForFocusOn("CmdSubmit"));

    bringToFront(mainWindow);
    // Tab after Escape shows that Escape has been handled.
    pressKey(VK_ESCAPE);
    // Keys are handled in the order they were pressed. Once the focus has moved from CmdSubmit to
    // Cmd2, an Escape that closed the window or pressed a button would have shown its effect.
    pressKey(VK_TAB);
    EXPECT_TRUE(program->waitForFocusOn("Cmd2"));
    program->waitForInputHandled(mainWindow);
    EXPECT_TRUE(program->running());
    EXPECT_EQ(testing::windowsTitled(program->id(), "No answer given").size(), 0u);
    EXPECT_TRUE(IsWindowVisible(mainWindow));
    // Shift+Tab takes the focus back to CmdSubmit, so that the Enter below presses that button and
    // not Cmd2.
    pressKey(VK_TAB, true);
    ASSERT_TRUE(program->waitForFocusOn("CmdSubmit"));

    pressKey(VK_RETURN);
    const MessageDialog dialog = program->waitForMessage("No answer given");
    EXPECT_EQ(dialog.text, "You haven't entered an answer.");
    // Enter must reach the message box. Sent while the main window is in front, it would go to the
    // submit button again.
    bringToFront(dialog.window);
    pressKey(VK_RETURN);
    expectDismissed(*program, dialog);
    EXPECT_TRUE(program->waitForFocusOn("CmdSubmit"));
    EXPECT_EQ(program->text("LblFeedback"), "");
    EXPECT_TRUE(testing::cellsShow(*program, Scores{}));
    EXPECT_TRUE(testing::waitForFile(scoreFile, Scores{}.fileBytes()));
}

TEST_F(PlayTest, tenAnswersByEnterAndByTheButton_areJudgedShownAndSavedEachTime)
{
    const auto program = start();
    ASSERT_TRUE(testing::waitForFile(scoreFile, Scores{}.fileBytes()));

    enum class Submit { Enter, Button, AgainByEnter };
    struct Round {
        int table;
        bool right;
        Submit submit;
    };
    // "Again" submits the answer still in the box once more, the question
    // unchanged: by Enter in the box after an Enter there, by Enter on the
    // focused button after a click on it.
    const Round rounds[] = {
        {7, true, Submit::Enter},   {7, true, Submit::AgainByEnter},  {9, false, Submit::Enter},
        {2, true, Submit::Button},  {12, false, Submit::Button},      {12, false, Submit::AgainByEnter},
        {3, true, Submit::Enter},   {11, false, Submit::Enter},       {4, true, Submit::Button},
        {10, false, Submit::Enter},
    };
    int round = 0;
    for (const Round& r : rounds) {
        SCOPED_TRACE("round " + std::to_string(++round) + ", table " + std::to_string(r.table));
        if (r.submit == Submit::AgainByEnter) {
            // No table is chosen here, which would pose a new question and clear the box. The
            // focus stays where the last submission left it.
            bringToFront(program->mainWindow());
            pressKey(VK_RETURN);
            scores.count(r.table, r.right);
            expectJudged(*program, r.table, r.right);
        } else {
            answer(*program, r.table, r.right, r.submit == Submit::Enter);
        }
        // One wrong round makes every later one wait in vain.
        if (HasFailure())
            return;
    }
    // Table 7 is right in rounds 1 and 2, table 12 wrong in rounds 5 and 6. The second of each
    // pair is a repeat, so these totals show that a resubmitted answer counts again.
    EXPECT_EQ(scores.correct[7], 2);
    EXPECT_EQ(scores.incorrect[12], 2);
}

TEST_F(PlayTest, emptyAndNonNumericAnswers_showTheirMessageInARealDialogAndCountNothing)
{
    const auto program = start();
    ASSERT_TRUE(testing::waitForFile(scoreFile, Scores{}.fileBytes()));
    struct Case {
        const char* typed;
        bool submitByEnter;
        bool dismissByEnter;
        const char* title;
        const char* text;
    };
    // The four rows cover each pairing of Enter and click for submitting and for dismissing. A
    // lone space is not an empty answer: it gets the message about numbers.
    const Case cases[] = {
        {"", true, false, "No answer given", "You haven't entered an answer."},
        {"abc", false, true, "Error", "please ensure that your answer contains only numbers."},
        {" ", true, true, "Error", "please ensure that your answer contains only numbers."},
        {"7x", false, false, "Error", "please ensure that your answer contains only numbers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("answer '") + c.typed + "'");
        // The product is of no use here. The call is made for its effect: it empties the box of
        // the last case's text and puts the focus there.
        chooseTable(*program, 6);
        typeAnswer(*program, c.typed);
        if (c.submitByEnter)
            pressKey(VK_RETURN);
        else
            clickOn(program->control("CmdSubmit"));
        const MessageDialog dialog = program->waitForMessage(c.title);
        EXPECT_EQ(dialog.text, c.text);
        if (c.dismissByEnter) {
            bringToFront(dialog.window);
            pressKey(VK_RETURN);
        } else {
            clickOn(GetDlgItem(dialog.window, IDOK));
        }
        expectDismissed(*program, dialog);
        EXPECT_EQ(program->text("LblFeedback"), "");
        // The rejected text stays in the box after the message is dismissed, and the feedback
        // label stays empty.
        EXPECT_EQ(program->text("TxtAnswer"), c.typed);
        if (HasFailure())
            return;
    }
    // Checked once after the four cases, as a count added by one of them would still show here.
    EXPECT_TRUE(testing::cellsShow(*program, Scores{}));
    EXPECT_TRUE(testing::waitForFile(scoreFile, Scores{}.fileBytes()));
}

TEST_F(PlayTest, instructionsOpenedTwice_isOneWindowThatEnterClosesAndEscapeLeavesOpen)
{
    const auto program = start();
    const HWND mainWindow = program->mainWindow();
    clickOn(program->control("CmdInst"));
    const HWND instructionsWindow = program->waitForFrmInst();
    const HWND lbl1 = testing::controlOf(instructionsWindow, testing::frmInstNames(), "Lbl1");
    ASSERT_NE(lbl1, nullptr);
    EXPECT_EQ(asShown(testing::windowText(lbl1)), asShown(screens::instructionText()));
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == instructionsWindow; })) << "the instructions are not active";
    EXPECT_TRUE(program->waitForFocusOn("FrmInst.CmdClose"));
    // Windows keeps an owned window above its owner and destroys it along with the owner. With no
    // owner, the instructions can go behind the game and outlive the main window.
    EXPECT_EQ(GetWindow(instructionsWindow, GW_OWNER), nullptr) << "the instructions window has an owner";

    bringToFront(instructionsWindow);
    pressKey(VK_ESCAPE);
    // The window is visible before Escape too, so waiting for it to be visible would prove
    // nothing. The key has to be handled first.
    program->waitForInputHandled(instructionsWindow);
    EXPECT_TRUE(IsWindowVisible(instructionsWindow)) << "Escape closed the instructions";

    clickOn(program->control("CmdInst"));
    program->waitForInputHandled(mainWindow);
    // Comparing the whole list with the first handle shows both that there is one window and that
    // it is the same one, not a replacement.
    EXPECT_EQ(program->frmInstWindows(), std::vector<HWND>{instructionsWindow});

    // The game goes on while the instructions are open.
    answer(*program, 8, true, true);

    bringToFront(instructionsWindow);
    EXPECT_TRUE(program->waitForFocusOn("FrmInst.CmdClose"));
    pressKey(VK_RETURN);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(instructionsWindow); })) << "Enter on Close left the instructions open";
    EXPECT_TRUE(program->running());

    // After a real close the button has to make a window anew, and its label must hold the full
    // text again.
    clickOn(program->control("CmdInst"));
    const HWND again = program->waitForFrmInst();
    EXPECT_EQ(asShown(testing::windowText(testing::controlOf(again, testing::frmInstNames(), "Lbl1"))),
              asShown(screens::instructionText()));
}

TEST_F(PlayTest, tab_walksTheWholeOrderAndShiftTabWalksItBack)
{
    const char* const order[] = {"CmdSubmit", "Cmd2", "CmdExit", "Cmd10", "Cmd9",      "Cmd8",
                                 "Cmd7",      "Cmd6", "Cmd5",    "Cmd4",  "Cmd3",      "Cmd12",
                                 "Cmd11",     "TxtAnswer",       "CmdInst", "CmdShortcut"};
    constexpr int count = int(std::size(order));
    const auto program = start();
    bringToFront(program->mainWindow());
    ASSERT_TRUE(program->waitForFocusOn(order[0]));
    // The remainder closes the circle: with 16 controls, step 16 gives index 0 and expects
    // CmdSubmit again. Waiting after each key names the step at which the order breaks.
    for (int step = 1; step <= count; ++step) {
        pressKey(VK_TAB);
        ASSERT_TRUE(program->waitForFocusOn(order[step % count])) << "after " << step << " Tab";
    }
    // The first loop ended on CmdSubmit, so step 1 expects index 15, CmdShortcut, and step 16 is
    // back at index 0.
    for (int step = 1; step <= count; ++step) {
        pressKey(VK_TAB, true);
        ASSERT_TRUE(program->waitForFocusOn(order[(count - step) % count])) << "after " << step << " Shift+Tab";
    }
}

TEST_F(PlayTest, shortcutButton_putsQuorrinOnTheDesktopPointingAtThisVeryProgram)
{
    const std::string desktop = scratch.path().string() + "\\Desk top";
    ASSERT_TRUE(CreateDirectoryW(testing::wideFromUtf8(desktop).c_str(), nullptr));
    const std::string shortcut = desktop + "\\Quorrin.lnk";
    // The redirection must stand before the program starts and asks for the desktop. Declared
    // ahead of the program, it is also destroyed after it.
    const testing::RedirectedDesktop redirect(desktop);
    const auto program = start();
    clickOn(program->control("CmdShortcut"));

    testing::ShellLink link;
    std::string problem;
    // The file is read once the shell has written it whole.
    const bool written = waitUntil([&] {
        // A file that is absent or half written makes the reading throw. That counts as not yet,
        // and the last error is kept for the failure message.
        try {
            link = testing::parseShellLink(testing::readFileBytes(shortcut));
            return true;
        } catch (const std::runtime_error& error) {
            problem = error.what();
            return false;
        }
    });
    ASSERT_TRUE(written) << problem;
    EXPECT_EQ(link.targetPath, exe);
    EXPECT_EQ(link.workingDirectory, desktop);
    EXPECT_EQ(link.description, "Quorrin");
    // 3 is SW_SHOWMAXIMIZED, the way of starting that the test of the maximised window uses.
    EXPECT_EQ(link.showCommand, 3u) << "not maximised";
    EXPECT_EQ(link.arguments, "");
    // A failure message could come after the file is written, so its absence means something once
    // the click has been handled.
    program->waitForInputHandled(program->mainWindow());
    EXPECT_EQ(testing::windowsTitled(program->id(), "Desktop shortcut").size(), 0u) << "a failure was told";

    clickOn(program->control("CmdExit"));
    DWORD exitCode = 1;
    EXPECT_TRUE(program->waitForExit(exitCode));
}

TEST_F(PlayTest, saveAndExit_endsWithCodeZeroAndWritesTheFileEvenWithTheInstructionsOpen)
{
    const auto program = start();
    answer(*program, 8, true, true);
    answer(*program, 5, false, false);
    clickOn(program->control("CmdInst"));
    program->waitForFrmInst();
    // Gone, so that only the exit can have written it.
    ASSERT_TRUE(waitUntil([&] { return DeleteFileW(testing::wideFromUtf8(scoreFile).c_str()) != 0; }));

    clickOn(program->control("CmdExit"));
    // Starting from 1 keeps a code that was never filled in from passing for 0.
    DWORD exitCode = 1;
    ASSERT_TRUE(program->waitForExit(exitCode)) << "Save and Exit left the program running";
    EXPECT_EQ(exitCode, 0u);
    // The process has ended, so the file is read once, without waiting.
    EXPECT_EQ(testing::readFileBytes(scoreFile), scores.fileBytes());
}

TEST_F(PlayTest, startedMaximisedAsTheShortcutAsks_keepsTheLayoutInTheTopLeftCorner)
{
    // Built directly, because start() passes no show command.
    TrevnikProcess program(exe, scratch.path().string(), SW_SHOWMAXIMIZED);
    const HWND mainWindow = program.mainWindow();
    ASSERT_TRUE(waitUntil([&] { return IsZoomed(mainWindow) != 0; })) << "the window is not maximised";
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    RECT client{};
    GetClientRect(mainWindow, &client);
    // The layout must have room to spare. In a client area of just its own width, controls that
    // moved or stretched with the window could not be told from fixed ones.
    EXPECT_GT(client.right, MulDiv(screens::mainWindowLayout().clientWidth, dpi, 1440));
    // Where the layout puts them, in twips, whatever the window's size.
    for (const char* name : {"Cmd2", "LblS12", "WorksPic", "LblMailLink"}) {
        const auto& layout = screens::mainWindowLayout().controls;
        const auto spec = std::find_if(layout.begin(), layout.end(), [&](const auto& c) { return c.name == name; });
        RECT rect{};
        GetWindowRect(program.control(name), &rect);
        // A RECT is two points, so a count of 2 turns both corners from screen into client
        // coordinates, which the layout uses.
        MapWindowPoints(nullptr, mainWindow, reinterpret_cast<POINT*>(&rect), 2);
        // A twip is 1/1440 inch, so at 96 dpi 1440 twips are 96 pixels and 15 are one. One pixel
        // of difference is allowed for rounding.
        EXPECT_NEAR(rect.left, MulDiv(spec->rect.left, dpi, 1440), 1) << name;
        EXPECT_NEAR(rect.top, MulDiv(spec->rect.top, dpi, 1440), 1) << name;
    }
}

TEST_F(PlayTest, closedByItsTitleBar_keepsEveryAnswerForTheNextStart)
{
    {
        const auto program = start();
        answer(*program, 2, true, true);
        answer(*program, 11, false, true);
        answer(*program, 11, true, false);
        // This is the command that the title bar's close button sends. It is posted, so the test
        // does not wait inside the call while the program shuts down.
        PostMessageW(program->mainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
        DWORD exitCode = 1;
        ASSERT_TRUE(program->waitForExit(exitCode)) << "closing the main window left the program running";
        EXPECT_EQ(exitCode, 0u);
    }
    // Read before the second start, so that the bytes are those the first run left.
    EXPECT_EQ(testing::readFileBytes(scoreFile), scores.fileBytes());

    const auto again = start();
    again->mainWindow();
    EXPECT_TRUE(testing::cellsShow(*again, scores));
}

TEST_F(PlayTest, closedByItsTitleBarWithTheInstructionsOpen_runsOnUntilTheyCloseToo)
{
    const auto program = start();
    const HWND mainWindow = program->mainWindow();
    clickOn(program->control("CmdInst"));
    const HWND instructionsWindow = program->waitForFrmInst();
    PostMessageW(mainWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(mainWindow); })) << "the main window did not close";

    // A quitting program would not paint again.
    program->waitForInputHandled(instructionsWindow);
    // The main window is gone by now, so the instructions window alone keeps the program running.
    EXPECT_TRUE(program->running());
    EXPECT_TRUE(IsWindowVisible(instructionsWindow));

    bringToFront(instructionsWindow);
    pressKey(VK_RETURN);
    DWORD exitCode = 1;
    ASSERT_TRUE(program->waitForExit(exitCode)) << "the program runs on with no window";
    EXPECT_EQ(exitCode, 0u);
    // No question was answered, so the file holds the zeros of a first start.
    EXPECT_EQ(testing::readFileBytes(scoreFile), Scores{}.fileBytes());
}

}  // namespace
}  // namespace trevnik
