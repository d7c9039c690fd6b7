// The whole program on Qt's offscreen platform: the instructions window and
// its single instance, the shortcut button and the links, driven with clicks
// and keys on the real windows.

#include "FakeUrlOpener.h"
#include "Fakes.h"
#include "ScopedEnv.h"

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "platform/ScriptingShell.h"
#include "ui/qt/QtForm.h"
#include "ui/qt/QtToolkit.h"
#include "screens/Application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <trevnik/Settings.h>

#include <filesystem>

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using ui::qt::QtForm;
using testing::FakeUrlOpener;
using testing::Message;
using testing::readBytes;
using testing::ScopedEnv;
using testing::ScratchFolder;
using testing::writeBytes;

// The paragraphs are parted by two CR characters, as the control's text() returns them; the label
// on the screen may hold other line breaks.
const std::string kInstructions =
    "Click the times table of your choice.\r\rEnter your answer to the question that appears.\r\r"
    "Hit return or click 'Submit Answer'.\r\rWatch your score increase or decrease.";

// Runs the whole program in a scratch home folder, with a recording opener for links and a hook
// for message boxes, so that neither a browser nor a modal box opens. SetUp leaves the main window
// active and ready for input.
class ApplicationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shortcut is written to this folder; one test removes it again to see the failure
        // told.
        fs::create_directories(home() + "/Desktop");
        toolkit.setMessageBoxHook([this](std::string_view text, std::string_view title, int style) {
            messages.push_back({std::string(text), std::string(title), style});
            return ui::kOk;
        });
        program = std::make_unique<screens::Application>(
            toolkit,
            quiz::Services{platform::systemFileOps(), random, [this] { return folder.file("program"); },
                           [] { return std::string("Trevnik"); }},
            platform::createScriptingShell, opener);
        // The folder must exist before start(), as the score file is kept in it.
        fs::create_directories(folder.file("program"));
        mainWindow = &dynamic_cast<QtForm&>(*program->start());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow->window()));
    }

    // Also called by the initialiser of homeEnv, so the folder has to be declared before that
    // member.
    std::string home() const { return folder.file("home"); }

    // The ASSERT leaves only this helper; the calling test goes on, with the failure recorded
    // under the control's name.
    void click(QtForm* form, const char* name)
    {
        QWidget* w = form->widget(name);
        ASSERT_NE(w, nullptr) << name;
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Opens the instructions window with its button and waits until it has
    // the focus.
    QtForm* openInstructions()
    {
        click(mainWindow, "CmdInst");
        // The cast gives null when no window is open. The failure is recorded and null returned,
        // so callers check the result before using it.
        auto* form = dynamic_cast<QtForm*>(program->instructionsWindow());
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(form->window()));
        }
        return form;
    }

    // Lets the toolkit destroy what was unloaded.
    static void settle() { QTest::qWait(20); }

    // Every caption the game writes, and the colours of the score cells.
    std::vector<std::string> gameState() const
    {
        // Three texts, then three captions and one colour for each of the tables 2 to 12: 47
        // entries. Two such lists are equal only if nothing among them changed.
        std::vector<std::string> state;
        for (const char* name : {"LblQuestion", "LblFeedback", "TxtAnswer"})
            state.push_back(mainWindow->control(name).text());
        for (int n = 2; n <= 12; ++n) {
            for (const char* prefix : {"LblC", "LblI", "LblS"})
                state.push_back(mainWindow->control(prefix + std::to_string(n)).text());
            const QWidget* score = mainWindow->widget("LblS" + std::to_string(n));
            state.push_back(score->palette().color(QPalette::WindowText).name().toStdString());
        }
        return state;
    }

    // Counts visible windows by their title, each comparison adding 0 or 1. A window that is
    // hidden but not yet destroyed is left out.
    static int instructionWindows()
    {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += w->isVisible() && w->windowTitle() == QStringLiteral("Instructions");
        return count;
    }

    ScratchFolder folder;
    // The environment is set before the toolkit and the program are constructed and restored after
    // they are destroyed. The two XDG variables get no value, so that settings of the user running
    // the tests cannot lead away from the scratch home.
    ScopedEnv homeEnv{"HOME", home()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", std::nullopt};
    ScopedEnv dataEnv{"XDG_DATA_HOME", std::nullopt};
    ui::qt::QtToolkit toolkit;
    platform::RandomGenerator random;
    FakeUrlOpener opener;
    // Declared after the toolkit, the generator and the opener it is given, and so destroyed
    // before them.
    std::unique_ptr<screens::Application> program;
    QtForm* mainWindow = nullptr;
    std::vector<Message> messages;
};

TEST_F(ApplicationWindowTest, instructionsWindowIsLaidOutWithItsTextAndCloseHasTheFocus)
{
    QtForm* inst = openInstructions();
    ASSERT_NE(inst, nullptr);
    QWidget* window = inst->window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Instructions"));
    EXPECT_EQ(window->size(), QSize(425, 173));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_FALSE(window->windowIcon().isNull());
    // With no parent widget the window is independent of the main window and can outlive it.
    EXPECT_EQ(window->parentWidget(), nullptr);

    auto* close = qobject_cast<QPushButton*>(inst->widget("CmdClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_EQ(close->geometry(), QRect(184, 136, 65, 25));
    // Close is no default button, so Enter works on it because it has the focus.
    EXPECT_FALSE(close->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), close);

    auto* text = qobject_cast<QLabel*>(inst->widget("Lbl1"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->geometry(), QRect(16, 8, 393, 113));
    EXPECT_EQ(text->palette().color(QPalette::Window), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(text->font().pixelSize(), 13);
    EXPECT_EQ(inst->control("Lbl1").text(), kInstructions);
}

// The rows of a grab of the label that hold any ink, as bands of
// consecutive rows: one band per line of text.
std::vector<std::pair<int, int>> inkBands(const QImage& image, QColor back)
{
    // A row opens a band, extends the current one, or ends it by having no ink. With ink in rows 5
    // to 9 and 14 to 18 the result is {5, 9} and {14, 18}; an image without ink gives an empty
    // list.
    std::vector<std::pair<int, int>> bands;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up. Black on this green gives 639,
            // while a faint smoothed pixel such as (180, 240, 180) gives 39 and does not count, so
            // it cannot join two lines into one band.
            ink = std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                      std::abs(c.blue() - back.blue()) > 96;
        }
        if (ink && !inBand)
            bands.emplace_back(y, y);
        if (ink)
            bands.back().second = y;
        inBand = ink;
    }
    return bands;
}

TEST_F(ApplicationWindowTest, instructionTextShowsFourLinesWithAnEmptyLineBetween)
{
    QtForm* inst = openInstructions();
    ASSERT_NE(inst, nullptr);
    auto* label = qobject_cast<QLabel*>(inst->widget("Lbl1"));
    ASSERT_NE(label, nullptr);
    const QImage image = label->grab().toImage();
    const auto bands = inkBands(image, QColor(0xC0, 0xFF, 0xC0));
    ASSERT_EQ(bands.size(), 4u) << "rows of text in the label";

    const QFontMetrics metrics(label->font());
    // The grab may have more pixels than the label has units. Dividing by this factor brings the
    // distances back to the units of the font metrics; at a factor of 2, a step of 60 rows counts
    // as 30.
    const double scale = image.height() / double(label->height());
    for (std::size_t i = 1; i < bands.size(); ++i) {
        // From one sentence to the next is two lines: the empty one between.
        const double step = (bands[i].first - bands[i - 1].first) / scale;
        // One unit is allowed either way, for rounding and for letters of differing height at the
        // start of a line.
        EXPECT_GE(step, 2 * metrics.height() - 1) << "line " << i;
        EXPECT_LE(step, 2 * metrics.lineSpacing() + 1) << "line " << i;
        // At least a whole line's height lies between the last ink of one sentence and the first
        // of the next.
        EXPECT_GE((bands[i].first - bands[i - 1].second) / scale, metrics.height()) << "line " << i;
    }
    // Each sentence stays on one line.
    for (const auto& band : bands)
        EXPECT_LE((band.second - band.first + 1) / scale, metrics.height());
}

TEST_F(ApplicationWindowTest, secondClickBringsTheOpenWindowBackAndMakesNoOther)
{
    QtForm* inst = openInstructions();
    ASSERT_NE(inst, nullptr);
    // Had Load run again, it would write the text over this.
    inst->control("Lbl1").setText("still the first window");
    // Takes the focus away from the instructions first; otherwise the wait below would succeed
    // even if the second click did nothing.
    mainWindow->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow->window()));

    click(mainWindow, "CmdInst");
    // The same form object, not just another one with the same title.
    EXPECT_EQ(program->instructionsWindow(), inst);
    EXPECT_TRUE(QTest::qWaitForWindowActive(inst->window()));
    EXPECT_EQ(instructionWindows(), 1);
    EXPECT_EQ(inst->control("Lbl1").text(), "still the first window");
}

TEST_F(ApplicationWindowTest, everyWayOfClosingUnloadsAndTheNextOpenWritesTheTextAgain)
{
    struct Way {
        const char* name;
        std::function<void(QtForm&)> close;
    };
    const Way ways[] = {
        {"click Close", [this](QtForm& f) { click(&f, "CmdClose"); }},
        {"Enter", [](QtForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Space", [](QtForm&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
        {"title bar", [](QtForm& f) { f.window()->close(); }},
    };
    for (const Way& way : ways) {
        QtForm* inst = openInstructions();
        ASSERT_NE(inst, nullptr) << way.name;
        // A text the program would not write itself, so finding the instructions after reopening
        // proves that they were written again.
        inst->control("Lbl1").setText("changed");
        // Escape must leave the window open. The check comes before the real way of closing, which
        // would hide the difference.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(program->instructionsWindow(), inst) << "Escape closed it";

        // Becomes null when Qt destroys the widget. The form pointer cannot tell that, and must
        // not be used once the window is closed.
        QPointer<QWidget> window = inst->window();
        way.close(*inst);
        // Unloading does not destroy the window at once, so the event loop has to run before the
        // checks.
        settle();
        EXPECT_EQ(program->instructionsWindow(), nullptr) << way.name;
        EXPECT_TRUE(window.isNull()) << way.name;
        EXPECT_EQ(instructionWindows(), 0) << way.name;

        QtForm* again = openInstructions();
        ASSERT_NE(again, nullptr) << way.name;
        EXPECT_EQ(again->control("Lbl1").text(), kInstructions) << way.name;
        again->unload();
        settle();
    }
    // Closing the instructions, however often, does not end the program.
    EXPECT_FALSE(toolkit.hasEnded());
}

TEST_F(ApplicationWindowTest, saveAndExitEndsTheProgramWithTheInstructionsOpen)
{
    QtForm* inst = openInstructions();
    ASSERT_NE(inst, nullptr);
    QPointer<QWidget> window = inst->window();
    click(mainWindow, "CmdExit");
    settle();
    EXPECT_TRUE(toolkit.hasEnded());
    EXPECT_EQ(toolkit.exitCode(), 0);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(program->instructionsWindow(), nullptr);
    // The score file is written on leaving even though no question was answered.
    EXPECT_TRUE(fs::exists(folder.file("program/MultData.txt")));
}

TEST_F(ApplicationWindowTest, gameGoesOnBesideTheInstructionsAndOutlivesTheMainWindow)
{
    QtForm* inst = openInstructions();
    ASSERT_NE(inst, nullptr);
    // Modeless: the main window still plays.
    click(mainWindow, "Cmd7");
    // The multiplier is random, so the right answer is taken from the game.
    const int product = program->game().macros().ExpectedAnswer;
    QTest::keyClicks(mainWindow->widget("TxtAnswer"), QString::number(product));
    QTest::keyClick(mainWindow->widget("TxtAnswer"), Qt::Key_Return);
    EXPECT_EQ(mainWindow->control("LblC7").text(), "1");

    // Closing the main window by its title bar leaves the program running
    // with the instructions; closing those too ends it.
    QObject context;
    QPointer<QWidget> instWindow = inst->window();
    bool instructionsStayed = false;
    // These timers fire only inside run() below: the main window is closed at once, the
    // instructions are looked at and closed 100 ms later. They are bound to the local context
    // object, so one still pending when the test ends cannot fire in a later test.
    QTimer::singleShot(0, &context, [&] { mainWindow->window()->close(); });
    QTimer::singleShot(100, &context, [&] {
        // The null check comes first, because the pointer is cleared if the window went away
        // together with the main window.
        instructionsStayed = !instWindow.isNull() && instWindow->isVisible() && program->instructionsWindow() == inst;
        click(inst, "CmdClose");
    });
    // If the program does not end by itself, this ends the loop with another exit code, and the
    // test fails instead of hanging.
    QTimer::singleShot(5000, &context, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(toolkit.run(), 0);
    EXPECT_TRUE(instructionsStayed);
    // The loop ended because the last window closed, not because the program was told to end as
    // Save and Exit does.
    EXPECT_FALSE(toolkit.hasEnded());
}

TEST_F(ApplicationWindowTest, missingDesktopIsToldAndTheGameGoesOn)
{
    // fs::remove deletes a folder only when it is empty, as SetUp left this one.
    fs::remove(home() + "/Desktop");
    click(mainWindow, "CmdShortcut");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Desktop shortcut");
    EXPECT_EQ(messages[0].style, ui::kCriticalStop);
    // The message has to name the folder that was looked for, not only say that something failed.
    EXPECT_NE(messages[0].text.find(home() + "/Desktop"), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("does not exist"), std::string::npos) << messages[0].text;
    EXPECT_FALSE(toolkit.hasEnded());

    // The window still takes input after the message, and the game follows it.
    click(mainWindow, "Cmd3");
    EXPECT_EQ(program->game().macros().TableNumber, 3);
}

TEST_F(ApplicationWindowTest, shortcutPointsAtTheProgramAndSaysNothing)
{
    click(mainWindow, "CmdShortcut");
    EXPECT_TRUE(messages.empty());
    const std::string launcher = readBytes(home() + "/Desktop/Quorrin.desktop");
    // The path stands in quotes, as a launcher's Exec line needs when the path contains blanks.
    // The line breaks on both sides make sure that the whole line is compared.
    EXPECT_NE(launcher.find("\nExec=\"" + folder.file("program") + "/Trevnik\"\n"), std::string::npos) << launcher;
    EXPECT_EQ(program->game().macros().ProgramPath, folder.file("program") + "/Trevnik");
}

TEST_F(ApplicationWindowTest, linksOpenTheirAddressesAndLeaveTheScoresAlone)
{
    click(mainWindow, "Cmd4");
    // No multiple of 4 is 1, so this is a wrong answer whatever the multiplier. It gives the game
    // a state and a saved file that the links could disturb.
    QTest::keyClicks(mainWindow->widget("TxtAnswer"), QStringLiteral("1"));
    QTest::keyClick(mainWindow->widget("TxtAnswer"), Qt::Key_Return);
    const std::string scoreFile = folder.file("program/MultData.txt");
    const std::string savedScores = readBytes(scoreFile);
    const auto before = gameState();
    const int table = program->game().macros().TableNumber;

    // The second round has the opener fail by throwing. The address must still have been asked
    // for, and the failure must neither show a message nor end the program.
    for (const auto outcome : {FakeUrlOpener::Outcome::Taken, FakeUrlOpener::Outcome::Throws}) {
        opener.outcome = outcome;
        // Emptied for each round, so the comparison covers exactly the five clicks of that round,
        // in their order.
        opener.addresses.clear();
        for (const char* name : {"AmazonPic", "MobPic", "WorksPic", "LblMailLink", "LblWebLink"})
            click(mainWindow, name);
        const std::vector<std::string> expected = {settings::kLinkRetailer, settings::kLinkMob, settings::kLinkWorks,
                                                   settings::kLinkMail, settings::kLinkWeb};
        EXPECT_EQ(opener.addresses, expected);
    }
    // Nothing else on the window opens anything.
    for (const char* name : {"LblCopyright", "Label3(11)", "Label2", "LblS4"})
        click(mainWindow, name);
    // Still the five addresses of the last round: clicks on plain labels added none.
    EXPECT_EQ(opener.addresses.size(), 5u);

    // Texts, colours, the saved bytes and the chosen table are as they were before the first link,
    // after both rounds.
    EXPECT_EQ(gameState(), before);
    EXPECT_EQ(readBytes(scoreFile), savedScores);
    EXPECT_EQ(program->game().macros().TableNumber, table);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(toolkit.hasEnded());
}

}  // namespace
}  // namespace trevnik
