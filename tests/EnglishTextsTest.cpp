// With English chosen, the texts are the program's English exactly: every
// caption, title and spoken name of both windows, and the messages that the
// game's own tests do not already pin (a shortcut that cannot be made, an
// error that ends the program, scores that are not saved over).

#include "Fakes.h"

#include "platform/Error.h"
#include "platform/FileOps.h"
#include "platform/Random.h"
#include "platform/Translation.h"
#include "screens/Application.h"
#include "screens/InstructionsWindow.h"
#include "screens/MainWindow.h"

#include <trevnik/Settings.h>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace trevnik {
namespace {

using testing::Message;

// Maps each control's name to its caption and leaves out controls whose caption is empty.
// Comparing the whole map therefore catches a caption that is wrong, one that is missing, and one
// that turns up on a control expected to have none.
std::map<std::string, std::string> captions(const ui::FormLayout& layout)
{
    std::map<std::string, std::string> shown;
    for (const ui::ControlSpec& c : layout.controls) {
        if (!c.caption.empty())
            shown[c.name] = c.caption;
    }
    return shown;
}

// Finds a control by its exact name and returns a reference into the layout, so the layout must
// outlive it. An unknown name throws, which fails the calling test with that name in the report.
const ui::ControlSpec& control(const ui::FormLayout& layout, const std::string& name)
{
    for (const ui::ControlSpec& c : layout.controls) {
        if (c.name == name)
            return c;
    }
    throw std::logic_error("no control " + name);
}

TEST(EnglishTexts, bothWindowsShowAndSayTheirEnglish)
{
    // The catalogue is set through a free function and belongs to no test object, so each test
    // here sets the empty one first instead of relying on what ran before it.
    platform::useCatalog({});
    const ui::FormLayout& main = screens::mainWindowLayout();
    EXPECT_EQ(main.title, std::string("Zorvels from ") + settings::kMakerWeb);
    std::map<std::string, std::string> expected{
        {"Label1", "Choose your question:"},
        {"CmdInst", "Playing instructions"},
        {"CmdSubmit", "Submit Answer"},
        {"CmdExit", "Save and Exit"},
        {"CmdShortcut", "Create a desktop shortcut"},
        {"Label2", "Score Table"},
        {"Label3(8)", "Correct"},
        {"Label3(9)", "Incorrect"},
        {"Label3(10)", "Score"},
        {"Label3(11)", "Sponsored by"},
        {"LblWebLink", settings::kMakerWeb},
        {"LblMailLink", settings::kMakerEmail},
    };
    // The row labels in order of times table, not of their own index: entry n - 2 belongs to table
    // n. Table 3 is at rows[1], "Label3(3)", and table 12 at rows[10], "Label6". The loop's bounds
    // and this list's length must change together.
    const char* rows[] = {"Label3(0)", "Label3(3)", "Label3(2)", "Label3(1)", "Label4", "Label3(4)",
                          "Label3(7)", "Label3(6)", "Label3(5)", "Label5",    "Label6"};
    for (int n = 2; n <= 12; ++n) {
        expected["Cmd" + std::to_string(n)] = std::to_string(n) + " times table";
        // The row label ends in a colon and a space, and the comparison is exact, so dropping the
        // space fails the test.
        expected[rows[n - 2]] = std::to_string(n) + " times table: ";
    }
    EXPECT_EQ(captions(main), expected);

    // The question is shown with '*' but must be spoken with "times"; the second argument stands
    // for the text on show.
    EXPECT_EQ(ui::spokenText(control(main, "LblQuestion").accessible, "What is 4 * 7"), "What is 4 times 7");
    EXPECT_EQ(control(main, "MobPic").accessible.name, std::string("Sponsor's picture, opens ") + settings::kMobSite);
    EXPECT_EQ(control(main, "AmazonPic").accessible.name,
              std::string("Sponsor's picture, opens ") + settings::kRetailerSite);
    EXPECT_EQ(control(main, "WorksPic").accessible.name,
              std::string("Sponsor's picture, opens ") + settings::kWorksSite);

    const ui::FormLayout& instructions = screens::instructionsWindowLayout();
    EXPECT_EQ(instructions.title, "Instructions");
    // The close button is the only control here with a caption, so the instructions themselves are
    // checked separately below.
    EXPECT_EQ(captions(instructions), (std::map<std::string, std::string>{{"CmdClose", "Close"}}));
    EXPECT_EQ(screens::instructionText(),
              "Click the times table of your choice.\r\rEnter your answer to the question that appears.\r\r"
              "Hit return or click 'Submit Answer'.\r\rWatch your score increase or decrease.");
}

class NoOpener : public platform::UrlOpener {
public:
    bool open(const std::string&) override { return true; }
};

// Names its desktop folder, then cannot make the shortcut.
class FailingShell : public platform::ScriptingShell {
public:
    // Succeeds so that the folder is already known when createShortcut throws, and the message can
    // name it.
    std::string specialFolders(const std::string&) override { return "/home/child/Desktop"; }
    std::unique_ptr<platform::Shortcut> createShortcut(const std::string& path) override
    {
        static_cast<void>(path);
        throw platform::Error(platform::ErrorKind::FileIo, "Cannot create the launcher: No space left on device");
    }
    std::string extension() const override { return ".desktop"; }
};

TEST(EnglishTexts, aShortcutThatCannotBeMadeIsToldWithItsFolderWhereKnown)
{
    platform::useCatalog({});
    testing::ScratchFolder folder;
    platform::RandomGenerator random;
    NoOpener opener;
    // Runs one attempt on a toolkit and program of its own, so exactly one message box is expected
    // each time. The program is never started: createShortcut has to report the failure without a
    // main window.
    const auto told = [&](platform::ScriptingShellFactory shell) {
        testing::FakeToolkit toolkit;
        screens::Application program(toolkit,
                                     quiz::Services{platform::systemFileOps(), random,
                                                    [&] { return folder.path().string(); },
                                                    [] { return std::string("Trevnik"); }},
                                     std::move(shell), opener);
        program.createShortcut();
        EXPECT_EQ(toolkit.messages.size(), 1u);
        // EXPECT_EQ lets the lambda carry on after a failure, so an empty list must not be
        // indexed.
        return toolkit.messages.empty() ? Message{} : toolkit.messages[0];
    };
    EXPECT_EQ(told([] { return std::make_unique<FailingShell>(); }),
              (Message{"The shortcut could not be put on the desktop.\n\nDesktop folder: /home/child/Desktop\n\n"
                       "Cannot create the launcher: No space left on device",
                       "Desktop shortcut", ui::kCriticalStop}));
    // Here the factory itself throws, so no folder is known and its paragraph is absent from the
    // message. The return type is spelled out because a body that only throws would deduce void.
    EXPECT_EQ(told([]() -> std::unique_ptr<platform::ScriptingShell> {
                  throw platform::Error(platform::ErrorKind::FileIo, "No scripting shell");
              }),
              (Message{"The shortcut could not be put on the desktop.\n\nNo scripting shell", "Desktop shortcut",
                       ui::kCriticalStop}));
}

TEST(EnglishTexts, anErrorThatEndsTheProgramSaysWhatFailed)
{
    platform::useCatalog({});
    testing::FakeToolkit toolkit;
    EXPECT_FALSE(ui::runHandler(toolkit, [] { throw std::runtime_error("The disk is full."); }));
    // An int is not a std::exception and has no what(), so the message falls back to its general
    // wording.
    EXPECT_FALSE(ui::runHandler(toolkit, [] { throw 42; }));
    EXPECT_EQ(toolkit.messages,
              (std::vector<Message>{
                  {"Trevnik has to close because of this error:\n\nThe disk is full.", "Trevnik", ui::kCriticalStop},
                  {"Trevnik has to close because of this error:\n\nAn unknown error occurred.", "Trevnik",
                   ui::kCriticalStop}}));

    platform::RandomGenerator random;
    quiz::QuizState scores(quiz::Services{platform::systemFileOps(), random, [] { return std::string("/x"); },
                                          [] { return std::string("Trevnik"); }});
    // Filled in by hand with no load before the save, so the scores count as never read. The
    // folder carries its own trailing slash, and the expected message shows the path as folder and
    // name joined.
    scores.ScoreFolder = "/x/";
    scores.ScoreFileName = "MultData.txt";
    try {
        scores.SaveScores();
        ADD_FAILURE() << "scores never read were saved";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "The scores in '/x/MultData.txt' could not be read, so they are not saved over");
    }
}

}  // namespace
}  // namespace trevnik
