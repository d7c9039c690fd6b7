// The real main window on Qt's offscreen platform: its layout, keyboard order,
// captions that fit in every language the program speaks, the instructions
// window's too, and a game played with clicks and keys. The fit tests leave
// a picture of both windows in each language in screenshots/ of the build
// folder, for a look.

#include "Fakes.h"
#include "ShippedCatalogs.h"

#include "platform/Convert.h"
#include "platform/FileOps.h"
#include "platform/Random.h"
#include "ui/qt/QtForm.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/QtWidgets.h"
#include "quiz/Game.h"
#include "screens/InstructionsWindow.h"
#include "screens/MainWindow.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace trevnik {
namespace {

using testing::Message;
using testing::readBytes;
using testing::ScratchFolder;

// Runs the game on real Qt widgets and the real file system, in a scratch folder. open() builds
// the window; the helpers then read captions and measure them for the tests.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers OK at once and keeps the text. A real message box would wait for a click that
        // never comes.
        toolkit.setMessageBoxHook([this](std::string_view text, std::string_view title, int style) {
            messages.push_back({std::string(text), std::string(title), style});
            return ui::kOk;
        });
    }

    void open()
    {
        // The game has to exist before the window, whose events are bound to it.
        game = std::make_unique<quiz::Game>(
            toolkit, quiz::Services{platform::systemFileOps(), random,
                                    [this] { return folder.path().string(); },
                                    [] { return std::string("Trevnik"); }});
        auto& created = toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(*game, {}));
        form = &dynamic_cast<ui::qt::QtForm&>(created);
        form->show();
        // The keyboard tests need a window with the focus. A failed ASSERT leaves only open(), not
        // the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->window()));
    }

    QWidget* widget(const char* name) const
    {
        QWidget* w = form->widget(name);
        // Records the failure but still returns null, so a caller that goes on must check the
        // pointer.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // For labels and push buttons only; the text box has no caption to read.
    QString caption(const char* name) const
    {
        if (auto* label = qobject_cast<QLabel*>(widget(name)))
            return label->text();
        return qobject_cast<QPushButton*>(widget(name))->text();
    }

    // Whether a text fits its control as the control draws it, in the font
    // it has: a flat button's caption wrapped at word breaks inside its
    // border, a standard button's on one line inside the style's margins, a
    // label's on one line. A failure names the language, the control and
    // the pixels by which the text overflows. The text must be drawn in the
    // program's own face that the font asks for first, with a glyph of that
    // face for every letter.
    ::testing::AssertionResult fits(ui::qt::QtForm& in, const std::string& name, const QString& text) const
    {
        QWidget* w = in.widget(name);
        if (!w)
            return ::testing::AssertionFailure() << "no control " << name;
        const QFontMetrics metrics(w->font());
        const QString face = w->font().families().value(0);
        // Qt quietly draws in another face when the wanted one is missing. The measurements below
        // would then be those of the wrong font.
        if (const QString drawn = QFontInfo(w->font()).family(); drawn != face)
            return ::testing::AssertionFailure() << testing::languageName(language) << ": " << name << " is drawn in "
                                                 << drawn.toStdString() << ", not in " << face.toStdString();
        // Goes by whole code points, so a letter that takes two UTF-16 units is looked up once.
        // Line breaks are not drawn and need no glyph.
        for (const char32_t letter : text.toUcs4()) {
            if (letter != U'\n' && !metrics.inFontUcs4(letter))
                return ::testing::AssertionFailure()
                       << testing::languageName(language) << ": " << name << ": " << face.toStdString()
                       << " has no glyph for U+"
                       << QString::number(letter, 16).toUpper().rightJustified(4, u'0').toStdString() << " in '"
                       << text.toStdString() << "'";
        }
        // Builds the failure for either direction: a text that needs 180 px in a room of 169 is
        // reported as 11 px too wide.
        const auto overflow = [&](int needed, int room, const char* way) {
            return ::testing::AssertionFailure()
                   << testing::languageName(language) << ": " << name << ": '" << text.toStdString() << "' is "
                   << needed - room << " px too " << way << " (needs " << needed << " px of " << room << ")";
        };
        if (dynamic_cast<ui::qt::FlatButton*>(w)) {
            // Four pixels go to the border on each side: a button 177 px wide leaves 169 px for
            // its text.
            const QRect room = w->rect().adjusted(4, 0, -4, 0);
            const QRect needed = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text);
            // Wrapping happens only between words, so a single long word can still be wider than
            // the room. More lines show up in the height instead.
            if (needed.width() > room.width())
                return overflow(needed.width(), room.width(), "wide");
            if (needed.height() > room.height())
                return overflow(needed.height(), room.height(), "tall, wrapped");
            return ::testing::AssertionSuccess();
        }
        QRect room = w->rect();
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = text;
            // The style decides how much of a standard button its frame and margins take, so it is
            // asked instead of assuming a number.
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        }
        // Measures the text as a single line. A text of several lines has to be passed in line by
        // line.
        if (metrics.horizontalAdvance(text) > room.width())
            return overflow(metrics.horizontalAdvance(text), room.width(), "wide for one line");
        if (metrics.height() > room.height())
            return overflow(metrics.height(), room.height(), "tall");
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult showsWhatFits(const std::string& name) const
    {
        const QString shown = caption(name.c_str());
        // An empty caption would fit any control, so a text that went missing must fail here.
        if (shown.isEmpty())
            return ::testing::AssertionFailure() << testing::languageName(language) << ": " << name << " shows nothing";
        return fits(*form, name, shown);
    }

    // A window as it looks now, into screenshots/<language>/<name>.png.
    void saveScreenshot(QWidget* window, const char* name) const
    {
        const std::filesystem::path folder =
            std::filesystem::path(TREVNIK_SCREENSHOTS) / testing::languageName(language);
        // Makes the missing folders on the way and does not mind if they exist from an earlier
        // run.
        std::filesystem::create_directories(folder);
        const QString file = QString::fromStdString((folder / (std::string(name) + ".png")).string());
        EXPECT_TRUE(window->grab().toImage().save(file)) << file.toStdString();
    }

    // The language whose catalog is in use; English is "".
    std::string language;
    ScratchFolder folder;
    ui::qt::QtToolkit toolkit;
    platform::RandomGenerator random;
    std::unique_ptr<quiz::Game> game;
    // Null until open() has run. It points to the form that createForm returned by reference, and
    // is not owned here.
    ui::qt::QtForm* form = nullptr;
    std::vector<Message> messages;
};

struct Placement {
    std::string name;
    // Fifteen twips make one pixel: Cmd7 at 6120, 1920 with 2655 by 735 stands at 408, 128 with
    // 177 by 49 pixels.
    int left, top, width, height;  // twips
};

// The window's layout, control by control, as it was designed.
std::vector<Placement> designedLayout()
{
    std::vector<Placement> p = {
        {"Label1", 360, 240, 3975, 615},        {"CmdInst", 4800, 120, 3975, 615},
        {"LblQuestion", 360, 5040, 8775, 615},  {"TxtAnswer", 240, 6000, 1815, 540},
        {"LblFeedback", 2280, 6000, 6855, 615}, {"CmdSubmit", 240, 6960, 2535, 735},
        {"CmdExit", 3000, 6960, 2535, 735},     {"CmdShortcut", 5640, 6960, 3375, 735},
        {"Cmd2", 360, 960, 2655, 735},          {"Cmd3", 3240, 960, 2655, 735},
        {"Cmd4", 6120, 960, 2655, 735},         {"Cmd5", 360, 1920, 2655, 735},
        {"Cmd6", 3240, 1920, 2655, 735},        {"Cmd7", 6120, 1920, 2655, 735},
        {"Cmd8", 360, 2880, 2655, 735},         {"Cmd9", 3240, 2880, 2655, 735},
        {"Cmd10", 6120, 2880, 2655, 735},       {"Cmd11", 360, 3840, 2655, 735},
        {"Cmd12", 3240, 3840, 2655, 735},       {"Label2", 9480, 240, 2295, 615},
        {"Label3(8)", 12000, 600, 1215, 495},   {"Label3(9)", 13320, 600, 1455, 495},
        {"Label3(10)", 14880, 600, 1215, 495},  {"Label3(11)", 240, 8040, 2055, 495},
        {"MobPic", 240, 8640, 1800, 900},       {"AmazonPic", 2520, 8400, 10920, 1350},
        {"WorksPic", 13800, 8280, 1500, 1500},  {"LblCopyright", 240, 9960, 1455, 375},
        {"LblWebLink", 1800, 9960, 2055, 375},  {"LblMailLink", 3840, 9960, 2055, 375},
        {"Line1", 9360, 1560, 7320, 15},        {"Line2", 9360, 2160, 7320, 15},
        {"Line10", 9360, 2760, 7320, 15},       {"Line9", 9360, 3360, 7320, 15},
        {"Line8", 9360, 3960, 7320, 15},        {"Line7", 9360, 4560, 7320, 15},
        {"Line6", 9360, 5160, 7320, 15},        {"Line5", 9360, 5760, 7320, 15},
        {"Line4", 9360, 6360, 7320, 15},        {"Line3", 9360, 6960, 7320, 15},
    };
    // Top to bottom as the rows stand on screen, the first for table 2. The numbers in the names
    // do not follow that order: table 3 has Label3(3), table 5 has Label3(1).
    const char* rowCaptions[] = {"Label3(0)", "Label3(3)", "Label3(2)", "Label3(1)", "Label4", "Label3(4)",
                                 "Label3(7)", "Label3(6)", "Label3(5)", "Label5",    "Label6"};
    for (int n = 2; n <= 12; ++n) {
        // Rows are 600 twips, or 40 pixels, apart: table 2 starts at 1080 and table 12 at 7080.
        const int top = 1080 + 600 * (n - 2);
        const std::string table = std::to_string(n);
        p.push_back({rowCaptions[n - 2], 9360, top, 2175, 495});
        p.push_back({"LblC" + table, 12240, top, 855, 375});
        p.push_back({"LblI" + table, 13680, top, 975, 375});
        p.push_back({"LblS" + table, 15120, top, 975, 375});
    }
    return p;
}

TEST_F(MainWindowTest, everyControlStandsWhereItWasDesigned)
{
    open();
    EXPECT_EQ(form->window()->size(), QSize(1129, 697));
    EXPECT_EQ(form->window()->windowTitle(), QStringLiteral("Zorvels from www.example.com"));
    const auto layout = designedLayout();
    // The loop below only looks up names from the list, so a control added to the window but not
    // to the list is caught by this count.
    EXPECT_EQ(layout.size(), screens::mainWindowLayout().controls.size());
    for (const Placement& p : layout) {
        const QWidget* w = widget(p.name.c_str());
        // The failure is already recorded by widget(); going on lets the remaining controls be
        // checked too.
        if (!w)
            continue;
        const int height = p.name.rfind("Line", 0) == 0 ? 1 : p.height / 15;
        EXPECT_EQ(w->geometry(), QRect(p.left / 15, p.top / 15, p.width / 15, height)) << p.name;
    }
    // Pictures at their natural size.
    for (const char* name : {"MobPic", "AmazonPic", "WorksPic"})
        EXPECT_EQ(widget(name)->sizeHint(), widget(name)->size()) << name;
}

// The window manager gets the icon's pixels as xcb converts them (to
// non-premultiplied ARGB): icon.ico's one image, which the build shrank to
// each size that window managers show, and no other size.
TEST_F(MainWindowTest, windowIconGivesTheIconFilesPixelsAtEachSize)
{
    open();
    const QIcon icon = form->window()->windowIcon();
    QList<QSize> sizes = icon.availableSizes();
    // The icon's order of sizes is not what is tested, so both lists are put in order of width
    // before comparing.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    const QList<QSize> expected{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    ASSERT_EQ(sizes, expected);
    // Scaling starts from premultiplied pixels, so that the colour of transparent pixels does not
    // bleed into the edges.
    const QImage ico = QImage(TREVNIK_ASSETS_DIR "/icon.ico").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An image that failed to load has no size, so this also stops the test before pixels are read
    // from it.
    ASSERT_EQ(ico.size(), QSize(200, 200));
    const auto forX = [](const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); };
    for (const QSize& size : expected) {
        const QImage shown = forX(icon.pixmap(size));
        EXPECT_TRUE(shown == forX(QPixmap::fromImage(ico.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))))
            << size.width();
        // The picture itself, not an empty or opaque square.
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), qAlpha(ico.pixel(0, 0))) << size.width();
        // The corner must be as transparent as the original's and the middle fully opaque; for 16
        // by 16 the middle is pixel 8, 8.
        EXPECT_EQ(qAlpha(shown.pixel(size.width() / 2, size.height() / 2)), 255) << size.width();
    }
}

TEST_F(MainWindowTest, picturesAndLinksShowTheCustomPointerAndNothingElseDoes)
{
    open();
    EXPECT_FALSE(form->window()->windowIcon().isNull());
    const std::set<std::string> custom{"MobPic", "AmazonPic", "WorksPic", "LblWebLink", "LblMailLink"};
    // Goes through the whole layout, so a control outside the set that got the custom pointer by
    // mistake fails as well.
    for (const ui::ControlSpec& spec : screens::mainWindowLayout().controls) {
        const QCursor cursor = widget(spec.name.c_str())->cursor();
        if (custom.count(spec.name)) {
            EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << spec.name;
            EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << spec.name;
            // The hot spot is the pixel that does the clicking; a wrong one would make clicks land
            // beside the drawn tip.
            EXPECT_EQ(cursor.hotSpot(), QPoint(11, 1)) << spec.name;
        } else {
            // The control's own pointer: the arrow, or the text box's I-beam.
            EXPECT_NE(cursor.shape(), Qt::BitmapCursor) << spec.name;
        }
    }
}

TEST_F(MainWindowTest, tabVisitsTheControlsInTheirOrderStartingAtSubmit)
{
    open();
    // Submit stands at both ends, which proves that Tab wraps around after the last control.
    const char* order[] = {"CmdSubmit", "Cmd2", "Cmd10", "Cmd9", "Cmd8", "Cmd7", "Cmd6", "Cmd5", "Cmd4",
                           "Cmd3",      "Cmd12", "Cmd11", "TxtAnswer", "CmdInst", "CmdShortcut", "CmdSubmit"};
    // CmdExit sits between Cmd2 and Cmd10.
    std::vector<std::string> expected(std::begin(order), std::end(order));
    // Position 2 is right after CmdSubmit and Cmd2. That makes 17 stops in all.
    expected.insert(expected.begin() + 2, "CmdExit");
    std::vector<std::string> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The focus is noted before each Tab, so the first entry is the control focused at the
        // start, and the last Tab moves one past the list.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        visited.push_back(focus->objectName().toStdString());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);

    // Now on Cmd2; Shift+Tab goes back through the start to the end.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // The first step back went from Cmd2 to CmdSubmit; this one wraps to the last control in the
    // order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("CmdShortcut"));
    for (const char* label : {"LblC2", "LblQuestion", "Label1"})
        EXPECT_EQ(widget(label)->focusPolicy(), Qt::NoFocus) << label;
}

// The fit tests in English and in every language of the built-in catalogs.
class CaptionsFitTest : public MainWindowTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        language = GetParam();
        // The language has to be chosen before open(), because the captions are written when the
        // window is built.
        testing::speak(language);
        MainWindowTest::SetUp();
    }
    // The chosen catalog outlasts the fixture, so English is restored for the tests that follow
    // and compare English texts.
    void TearDown() override { testing::speak(""); }
};

TEST_P(CaptionsFitTest, everyCaptionOfBothWindowsFitsItsControl)
{
    open();
    for (const ui::ControlSpec& spec : screens::mainWindowLayout().controls) {
        // Lines draw no text, and controls without a designed caption are filled by the game; the
        // next test measures those.
        if (!spec.caption.empty() && spec.kind != ui::ControlKind::Line) {
            EXPECT_TRUE(showsWhatFits(spec.name));
        }
    }

    auto& instructions = dynamic_cast<ui::qt::QtForm&>(
        toolkit.createForm(screens::instructionsWindowLayout(), screens::instructionsWindowEvents({})));
    instructions.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(instructions.window()));
    auto* close = qobject_cast<QPushButton*>(instructions.widget("CmdClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(fits(instructions, "CmdClose", close->text()));
    // Four sentences, each on a line of its own.
    auto* text = qobject_cast<QLabel*>(instructions.widget("Lbl1"));
    ASSERT_NE(text, nullptr);
    // Blank lines between the sentences are skipped, so only lines with text are counted and
    // measured.
    const QStringList lines = text->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 4);
    for (const QString& line : lines)
        EXPECT_TRUE(fits(instructions, "Lbl1", line));
    saveScreenshot(instructions.window(), "FrmInst");
    instructions.unload();
}

// What the game writes while it runs, each at its longest: the copyright
// line (the maker's setting), every question, both verdicts as the screen
// shows them (a screen reader hears the score too, which is not drawn), and
// counts of seven digits with the scores they make. Ten million answers to
// one table are more than a child gives.
TEST_P(CaptionsFitTest, everyTextTheGameWritesFitsItsControl)
{
    // One answer short of the longest counts: a wrong answer for 11 turns -9999998 into -9999999,
    // the widest score because of its sign.
    testing::writeBytes(folder.file("MultData.txt"), "2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n6,0,0,0\r\n"
                                                     "7,0,0,0\r\n8,0,0,0\r\n9,0,0,0\r\n10,0,0,0\r\n"
                                                     "11,0,9999998,-9999998\r\n12,9999998,9999998,0\r\n");
    open();
    EXPECT_TRUE(showsWhatFits("LblCopyright"));

    // Each table with each of its multipliers, 1 to 11.
    std::set<QString> questions;
    // The tables take turns, but the multiplier is drawn at random, so drawing goes on until all
    // 11 * 11 = 121 questions were seen. The limit gives each table about 9090 draws, far more
    // than needed, and ends the loop if a question never comes.
    for (int i = 0; i < 100000 && questions.size() < 121; ++i) {
        game->chooseTable(2 + i % 11);
        // True only for a question not seen before, so each text is measured once however often it
        // is drawn.
        if (questions.insert(caption("LblQuestion")).second) {
            EXPECT_TRUE(showsWhatFits("LblQuestion"));
        }
    }
    EXPECT_EQ(questions.size(), 121u);

    const auto answer = [this](int table, bool right) {
        game->chooseTable(table);
        QWidget* box = widget("TxtAnswer");
        // Typed as a player would, with one more than the right number for a wrong answer.
        QTest::keyClicks(box, QString::number(game->macros().ExpectedAnswer + (right ? 0 : 1)));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(showsWhatFits("LblFeedback")) << (right ? "right" : "wrong");
    };
    // Three answers bring the right and wrong counts of 12 and the wrong count of 11 to 9999999.
    answer(12, true);
    answer(12, false);
    answer(11, false);
    // A message here would mean that an answer was refused or not saved, and the counts below
    // would prove nothing.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(caption("LblC12"), QStringLiteral("9999999"));
    EXPECT_EQ(caption("LblI11"), QStringLiteral("9999999"));
    EXPECT_EQ(caption("LblS11"), QStringLiteral("-9999999"));
    for (int n = 2; n <= 12; ++n) {
        for (const char* column : {"LblC", "LblI", "LblS"})
            EXPECT_TRUE(showsWhatFits(column + std::to_string(n)));
    }
    saveScreenshot(form->window(), "FrmApp");
}

// English is the empty string as a parameter, which cannot be part of a test's name, so
// languageName supplies one for every case.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, CaptionsFitTest, ::testing::ValuesIn(testing::shippedLanguages(true)),
                         [](const auto& info) { return testing::languageName(info.param); });

// The counts' face holds only what a number is written with; every
// character numberToText can write, for any number a score file can hold,
// is in it.
TEST_F(MainWindowTest, countsHaveAGlyphForEveryCharacterOfAWrittenNumber)
{
    open();
    // One control of each column is enough to stand for its font.
    for (const char* name : {"LblC2", "LblI2", "LblS2"}) {
        const QFont font = widget(name)->font();
        const QFontMetrics metrics(font);
        // With a substitute face the glyph check would ask the wrong font, so the test stops here.
        ASSERT_EQ(QFontInfo(font).family(), font.families().value(0)) << name;
        // Picked to bring out the sign, the fraction, large and small exponents, both infinities
        // and the value that is not a number.
        for (const double value : {-0.5, 1.5e300, -1e-7, 1234567.25, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
            const QString text = QString::fromStdString(platform::numberToText(value));
            for (const QChar letter : text)
                EXPECT_TRUE(metrics.inFont(letter)) << name << ": no glyph for '" << letter.toLatin1() << "' in "
                                                     << text.toStdString();
        }
    }
}

TEST_F(MainWindowTest, enterRightAfterStartSubmitsAnEmptyAnswer)
{
    open();
    ASSERT_EQ(QApplication::focusWidget(), widget("CmdSubmit"));
    // Escape must do nothing, neither submit nor close; the Return after it still finds the button
    // focused.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(messages.empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (Message{"You haven't entered an answer.", "No answer given", 16}));
}

TEST_F(MainWindowTest, playingWithMouseAndKeysCountsAndSaves)
{
    open();
    QTest::mouseClick(widget("Cmd7"), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), widget("TxtAnswer"));
    // Read once and used for all the answers below, as submitting does not draw a new question.
    const int expected = game->macros().ExpectedAnswer;
    EXPECT_EQ(caption("LblQuestion"),
              QStringLiteral("What is %1 * 7").arg(game->macros().Multiplier));

    // The digits stay in the box after submitting, so Return, the keypad's Enter and the button
    // each submit the same answer: three right ones.
    QTest::keyClicks(widget("TxtAnswer"), QString::number(expected));
    QTest::keyClick(widget("TxtAnswer"), Qt::Key_Return);
    QTest::keyClick(widget("TxtAnswer"), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::mouseClick(widget("CmdSubmit"), Qt::LeftButton);
    EXPECT_EQ(caption("LblC7"), QStringLiteral("3"));
    EXPECT_EQ(caption("LblFeedback"), QStringLiteral("That is correct. Well done!"));

    // Without clearing, the new digits would be added behind the old ones.
    qobject_cast<QLineEdit*>(widget("TxtAnswer"))->clear();
    QTest::keyClicks(widget("TxtAnswer"), QString::number(expected + 1));
    QTest::keyClick(widget("TxtAnswer"), Qt::Key_Return);
    EXPECT_EQ(caption("LblI7"), QStringLiteral("1"));
    EXPECT_EQ(caption("LblS7"), QStringLiteral("2"));
    EXPECT_TRUE(messages.empty());
    // The line break in front makes sure that the match is a whole line. The answers alone saved
    // it; nothing here leaves the game.
    EXPECT_NE(readBytes(folder.file("MultData.txt")).find("\r\n7,3,1,2\r\n"), std::string::npos);

    const QImage shot = form->window()->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral("FrmApp.png")));
}

TEST_F(MainWindowTest, negativeScoreIsDrawnRed)
{
    // The stored score of 0 does not agree with 1 right and 3 wrong. The screen must show 1 - 3 =
    // -2, so the score comes from the counts.
    testing::writeBytes(folder.file("MultData.txt"), "2,1,3,0\r\n");
    open();
    EXPECT_EQ(caption("LblS2"), QStringLiteral("-2"));
    EXPECT_EQ(widget("LblS2")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Table 3 has no line in this file; its score must not pick up the red of the row above.
    EXPECT_NE(widget("LblS3")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(MainWindowTest, saveAndExitEndsTheProgram)
{
    open();
    // With the file gone, finding it again at the end proves that the button itself saved.
    std::filesystem::remove(folder.file("MultData.txt"));
    QTest::mouseClick(widget("CmdExit"), Qt::LeftButton);
    EXPECT_TRUE(toolkit.hasEnded());
    EXPECT_EQ(toolkit.exitCode(), 0);
    EXPECT_FALSE(form->isLoaded());
    EXPECT_TRUE(std::filesystem::exists(folder.file("MultData.txt")));
}

TEST_F(MainWindowTest, scoreFileThatCannotBeCreatedIsReportedAndEndsTheProgram)
{
    // A folder under the file's name makes creating the file fail for every user, whatever
    // permissions the test runs with.
    std::filesystem::create_directory(folder.file("MultData.txt"));
    game = std::make_unique<quiz::Game>(
        toolkit, quiz::Services{platform::systemFileOps(), random, [this] { return folder.path().string(); },
                                [] { return std::string("Trevnik"); }});
    // open() is not used, since it waits for an active window and this start is meant to fail.
    toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(*game, {})).show();
    // The failed start has to come out of the event loop as exit code 1, after a single message.
    EXPECT_EQ(toolkit.run(), 1);
    ASSERT_EQ(messages.size(), 1u);
    // The message must name the full path and give the system's own reason, so that the player can
    // find what is in the way.
    EXPECT_NE(messages[0].text.find(folder.file("MultData.txt")), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("directory"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].style, 16);
}

}  // namespace
}  // namespace trevnik
