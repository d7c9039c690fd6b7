// The real main window on Qt's offscreen platform with the test catalog
// (tests/catalogs/fixture.po) in use: the question, its spoken form, the
// verdict and the score a screen reader hears, and a message, come in the
// catalog's language with the game's numbers where the translation puts
// them; a text the catalog lacks or leaves empty stays English, and English
// chosen again gives English windows. Qt's own buttons follow with Qt's
// translations. Then a whole game in English, German and Polish with the
// catalogs the program carries: everything it shows and says in the
// language, and the same score file from the same answers.

#include "Fakes.h"
#include "FaultyFileOps.h"
#include "ShippedCatalogs.h"

#include "platform/FileOps.h"
#include "platform/MoCatalog.h"
#include "platform/Random.h"
#include "platform/Translation.h"
#include "quiz/Game.h"
#include "screens/InstructionsWindow.h"
#include "screens/MainWindow.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/QtTranslations.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <trevnik/Settings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QString, outside trevnik. With it a failed comparison prints the text itself in quotes, as
// UTF-8, instead of GoogleTest's generic dump of the object.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace trevnik {
namespace {

using testing::Message;

// The names the feedback had each time it appeared to a screen reader: the
// announcements.
class AnnouncementListener : public QObject {
public:
    // One entry for each time the feedback was shown, oldest first. The tests compare the whole
    // vector, so a verdict announced twice or not at all fails them as surely as a wrong text.
    std::vector<QString> heard;

protected:
    // Installed on the application object, so it sees events before their receivers do. The name
    // is read at the moment of the Show event, which means the game must have set it before it
    // shows the feedback; a name set afterwards would be missed here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("LblFeedback")) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            // Without an accessible interface an empty text is recorded, so the announcement still
            // counts and the comparison shows what was missing.
            heard.push_back(iface ? iface->text(QAccessible::Name) : QString());
        }
        // False passes the event on to its receiver. True would swallow it, for the whole
        // application.
        return false;
    }
};

// Puts the fixture catalog in use before a test and takes it out after, records message boxes
// through the toolkit's hook, and lets open() start a game in a scratch folder.
class TranslatedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalog in use is global to the process and has to be chosen before a window is
        // made, because the layouts hold captions that are already translated.
        platform::useCatalog(platform::MoCatalog(testing::readBytes(TREVNIK_FIXTURE_MO)));
        qApp->installEventFilter(&listener);
        // The hook stands in for the modal box, which would wait for a click that never comes.
        // Text and title arrive as views and are copied into strings, so the record does not
        // depend on how long they live.
        toolkit.setMessageBoxHook([this](std::string_view text, std::string_view title, int style) {
            messages.push_back({std::string(text), std::string(title), style});
            return ui::kOk;
        });
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&listener);
        // An empty catalog gives English again; without this, later tests in the same process
        // would still read German.
        platform::useCatalog({});
    }

    // Starts a game and shows its main window. The game is kept in the fixture because the form's
    // events are made from it and run after this method has returned.
    ui::qt::QtForm& open()
    {
        game = std::make_unique<quiz::Game>(
            toolkit, quiz::Services{platform::systemFileOps(), random, [this] { return folder.path().string(); },
                                    [] { return std::string("Trevnik"); }});
        auto& form = dynamic_cast<ui::qt::QtForm&>(
            toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(*game, {})));
        form.show();
        // Key presses and focusWidget() need an active window. EXPECT is used because the fatal
        // ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
        return form;
    }

    // Gives the visible text of a label or a button. For another kind of control, or a null
    // widget, both casts yield null and the text names the control, so the comparison fails with a
    // readable message instead of a crash.
    static QString caption(ui::qt::QtForm& form, const char* name)
    {
        QWidget* w = form.widget(name);
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            return button->text();
        return QStringLiteral("<no control %1>").arg(name);
    }

    AnnouncementListener listener;
    testing::ScratchFolder folder;
    ui::qt::QtToolkit toolkit;
    platform::RandomGenerator random;
    // Members are destroyed in reverse order, so the game goes before the generator, the toolkit
    // and the folder it was given.
    std::unique_ptr<quiz::Game> game;
    std::vector<Message> messages;
};

TEST_F(TranslatedWindowTest, questionVerdictAndScoreComeInTheCatalogsLanguageWithTheGamesNumbers)
{
    ui::qt::QtForm& form = open();
    EXPECT_EQ(caption(form, "Cmd7"), QStringLiteral("7er-Reihe"));
    // The name a screen reader gets is checked apart from the visible text, as the two can differ;
    // the question and the feedback below do differ.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.widget("Cmd7"))->text(QAccessible::Name),
              QStringLiteral("7er-Reihe"));
    // Not in the catalog.
    EXPECT_EQ(caption(form, "CmdSubmit"), QStringLiteral("Submit Answer"));
    // The blank at the end of the caption is shown as a no-break space.
    EXPECT_EQ(caption(form, "Label3(5)"), QStringLiteral("10 times table:\u00A0"));

    QTest::keyClick(form.widget("Cmd7"), Qt::Key_Space);
    const int multiplier = game->macros().Multiplier;
    // The translation asks of the table first.
    EXPECT_EQ(caption(form, "LblQuestion"), QStringLiteral("Wie viel ist 7 \u00B7 %1?").arg(multiplier));
    QWidget* box = form.widget("TxtAnswer");
    // Choosing a table moves the focus to the answer box, whose accessible name is the question in
    // its spoken form: "mal" where the label has the sign. ASSERT stops here because the rest of
    // the test types into this box.
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
              QStringLiteral("Wie viel ist 7 mal %1?").arg(multiplier));

    QTest::keyClicks(box, QString::number(7 * multiplier));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(caption(form, "LblFeedback"), QStringLiteral("Richtig. Gut gemacht!"));
    // The label shows the verdict alone, while its accessible name adds the score. There is
    // exactly one entry, so neither opening the window nor choosing the table announced anything.
    EXPECT_EQ(listener.heard, std::vector<QString>{QStringLiteral("Richtig. Gut gemacht! Punkte der 7er-Reihe: 1.")});

    // A wrong answer's verdict is not in the catalog: English, with the
    // score's sentence in the catalog's language.
    QTest::keyClicks(box, QString::number(7 * multiplier + 1));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(caption(form, "LblFeedback"), QStringLiteral("That is not correct. Have another try."));
    // Has to be fatal: the next line indexes the second entry.
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[1], QStringLiteral("That is not correct. Have another try. Punkte der 7er-Reihe: 0."));

    // The title's translation is empty: English.
    qobject_cast<QLineEdit*>(box)->clear();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(messages, (std::vector<Message>{{"Du hast keine Antwort eingegeben.", "No answer given", ui::kCriticalStop}}));
}

// In this catalog "Close" without a context is "Nah", so a lookup that dropped the context would
// show that word on the button.
TEST_F(TranslatedWindowTest, theInstructionsCloseButtonIsTheTextOfItsContext)
{
    auto& form = dynamic_cast<ui::qt::QtForm&>(
        toolkit.createForm(screens::instructionsWindowLayout(), screens::instructionsWindowEvents({})));
    EXPECT_EQ(caption(form, "CmdClose"), QStringLiteral("Schlie\u00DFen"));
    form.unload();
}

TEST_F(TranslatedWindowTest, englishChosenAgainMakesEnglishWindows_andLeavesTheOthersLayoutWhole)
{
    // The reference is held across the change of language on purpose. The layout made for the
    // first catalog must keep its address and its captions, and the English one must be another
    // object, not the first rewritten in place.
    const ui::FormLayout& translated = screens::mainWindowLayout();
    platform::useCatalog({});
    const ui::FormLayout& english = screens::mainWindowLayout();
    EXPECT_NE(&english, &translated);
    ui::qt::QtForm& form = open();
    EXPECT_EQ(caption(form, "Cmd7"), QStringLiteral("7 times table"));
    QTest::keyClick(form.widget("Cmd7"), Qt::Key_Space);
    EXPECT_EQ(caption(form, "LblQuestion"), QStringLiteral("What is %1 * 7").arg(game->macros().Multiplier));
    EXPECT_EQ(screens::instructionsWindowLayout().controls.front().caption, "Close");

    // A window made from the first layout may still be open.
    const auto cmd7 = std::find_if(translated.controls.begin(), translated.controls.end(),
                                   [](const ui::ControlSpec& c) { return c.name == "Cmd7"; });
    ASSERT_NE(cmd7, translated.controls.end());
    EXPECT_EQ(cmd7->caption, "7er-Reihe");
}

// Waits in the box's own loop until it is up, reads its buttons and presses Cancel.
void readButtonsThenCancel(QStringList& buttons)
{
    // Must be called before the message box opens, because opening it blocks the caller; the timer
    // then fires inside the box's own event loop. The caller's list is held by reference and has
    // to live until the box is closed.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box is not up yet: try again at the next tick, 10 ms later.
        if (!box)
            return;
        // Stopped before the click, so that it cannot fire again, and deleted later because this
        // code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        for (QAbstractButton* button : box->buttons())
            buttons.push_back(button->text().remove(QLatin1Char('&')));
        // The order of the buttons differs between platform styles, so they are sorted before they
        // are compared.
        buttons.sort();
        box->button(QMessageBox::Cancel)->click();
    });
    poll->start(10);
}

TEST(QtTranslations, aMessageBoxsButtonsSpeakTheProgramsLanguage)
{
    // No hook is set here, so a real QMessageBox opens and its buttons can be read.
    ui::qt::QtToolkit toolkit;
    const auto buttons = [&toolkit] {
        QStringList seen;
        readButtonsThenCancel(seen);
        EXPECT_EQ(toolkit.messageBox("Try again?", "Trevnik", ui::kRetryCancel | ui::kExclamation), ui::kCancel);
        return seen;
    };
    // English and an unknown language install nothing and say so by returning false; the buttons
    // stay as Qt has them.
    EXPECT_FALSE(ui::qt::installQtTranslations(""));
    EXPECT_FALSE(ui::qt::installQtTranslations("xx"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry")}));

    // A language with a country is served by the translations of the language alone: "de_AT" gets
    // the German ones.
    ASSERT_TRUE(ui::qt::installQtTranslations("de_AT")) << "Qt's translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Wiederholen")}));

    // The installed translators are children of the application object. Each is taken out of use
    // and deleted, which brings English back for this check and for later tests. findChildren
    // returns a list of its own, so deleting while looping is fine.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry")}));
}

// What a game shows and says in one language, %1 and %2 standing for its
// values as in the catalogs.
struct Language {
    const char* name;  // the catalog's; "" for English
    const char* title;
    // %1 is the multiplier and %2 the table.
    const char* question;
    const char* right;
    const char* wrong;
    // %1 is the table and %2 the score, which may be negative.
    const char* score;
    Message noAnswer;
    Message noTable;
    // Expected once, when the score file cannot be replaced because it is busy.
    Message held;
    const char* instructionsTitle;
    const char* instructions;
};

// The expected texts are written out here and not read from the catalogs, so a changed
// translation, or one that is no longer found, fails the test.
const Language kLanguages[] = {
    {"", "Zorvels from %1", "What is %1 * %2", "That is correct. Well done!",
     "That is not correct. Have another try.", "%1 times table score is %2.",
     {"You haven't entered an answer.", "No answer given", ui::kCriticalStop},
     {"Please choose a times table first.", "No question yet", ui::kCriticalStop},
     {"Another program is using the score file just now, so your score will be saved with your next answer.",
      "Score not saved yet", ui::kInformation},
     "Instructions",
     "Click the times table of your choice.\r\rEnter your answer to the question that appears.\r\r"
     "Hit return or click 'Submit Answer'.\r\rWatch your score increase or decrease."},
    {"de", "Zorvels von %1", "Wie viel ist %1 \u00B7 %2?", "Das ist richtig. Gut gemacht!",
     "Das ist falsch. Versuch es noch mal.", "Dein Punktestand in der %1er-Reihe ist %2.",
     {"Du hast noch keine Antwort eingegeben.", "Keine Antwort", ui::kCriticalStop},
     {"Bitte w\u00E4hle zuerst eine Reihe.", "Noch keine Aufgabe", ui::kCriticalStop},
     {"Ein anderes Programm benutzt gerade die Punktedatei, deshalb werden deine Punkte mit deiner "
      "n\u00E4chsten Antwort gespeichert.",
      "Punkte noch nicht gespeichert", ui::kInformation},
     "Spielanleitung",
     "Klicke auf die Reihe, die du \u00FCben m\u00F6chtest.\r\rTippe deine Antwort auf die Aufgabe ein, die "
     "erscheint.\r\rDr\u00FCcke Enter oder klicke auf den Knopf Antwort pr\u00FCfen.\r\rSieh zu, wie dein "
     "Punktestand steigt oder sinkt."},
    {"pl", "Zorvels od %1", "Ile to jest %1 \u00B7 %2?", "Dobra odpowied\u017A. Brawo!",
     "Niestety \u017Ale. Spr\u00F3buj jeszcze raz.", "Tw\u00F3j wynik w mno\u017Ceniu przez %1 wynosi %2.",
     {"Nie ma jeszcze odpowiedzi. Najpierw j\u0105 wpisz.", "Brak odpowiedzi", ui::kCriticalStop},
     {"Najpierw wybierz, przez ile chcesz mno\u017Cy\u0107.", "Nie ma jeszcze pytania", ui::kCriticalStop},
     {"Inny program u\u017Cywa teraz pliku z wynikami, wi\u0119c tw\u00F3j wynik zostanie zapisany razem z "
      "nast\u0119pn\u0105 odpowiedzi\u0105.",
      "Wynik jeszcze niezapisany", ui::kInformation},
     "Instrukcja",
     "Kliknij, przez ile chcesz mno\u017Cy\u0107.\r\rWpisz odpowied\u017A na pytanie, kt\u00F3re si\u0119 "
     "pojawi.\r\rNaci\u015Bnij Enter albo kliknij przycisk Sprawd\u017A.\r\rPatrz, jak tw\u00F3j wynik "
     "ro\u015Bnie albo maleje."},
};

// Replaces the first occurrence of each placeholder, %1 before %2; a pattern without %2 leaves the
// second value unused. "%1 times table score is %2." with "7" and "-1" gives "7 times table score
// is -1."
std::string withValues(std::string pattern, const std::string& first, const std::string& second = "")
{
    for (const auto& [placeholder, value] : {std::pair{"%1", first}, std::pair{"%2", second}}) {
        if (const auto at = pattern.find(placeholder); at != std::string::npos)
            pattern.replace(at, 2, value);
    }
    return pattern;
}

// What a player saw, heard and left in the score file.
struct Played {
    std::string title;
    std::string question;
    // Kept because it is random, and the expected question can only be built with it.
    int multiplier = 0;
    std::vector<std::string> verdicts;
    std::vector<QString> heard;
    std::vector<Message> messages;
    std::string instructionsTitle;
    std::string instructions;
    std::string scoreFile;
};

// Enter with nothing typed and with no table chosen; then the 7 times table:
// right, wrong, right while another program holds the score file, and wrong
// twice, to a score below 0.
Played play(const std::string& language)
{
    // The language is chosen before the layouts are asked for and set back to English at the end,
    // so one game leaves no language behind for the next.
    testing::speak(language);
    Played played;
    testing::ScratchFolder folder;
    testing::FaultyFileOps files;
    // Only the kind of error is set here; no operation fails until failAlways names one.
    files.faultKind = platform::ErrorKind::FileBusy;
    platform::RandomGenerator random;
    ui::qt::QtToolkit toolkit;
    toolkit.setMessageBoxHook([&](std::string_view text, std::string_view title, int style) {
        played.messages.push_back({std::string(text), std::string(title), style});
        return ui::kOk;
    });
    AnnouncementListener listener;
    qApp->installEventFilter(&listener);

    quiz::Game game(toolkit, quiz::Services{files, random, [&] { return folder.path().string(); },
                                            [] { return std::string("Trevnik"); }});
    auto& form = dynamic_cast<ui::qt::QtForm&>(
        toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(game, {})));
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
    played.title = form.window()->windowTitle().toStdString();

    auto* box = qobject_cast<QLineEdit*>(form.widget("TxtAnswer"));
    // Clears the box first, so that each answer is exactly what was typed this time.
    const auto enter = [&](const QString& typed) {
        box->clear();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
    };
    // With neither an answer nor a table the missing answer is reported first; the "5" that
    // follows gets past that check and is told that no table is chosen.
    enter(QString());
    enter(QStringLiteral("5"));

    QTest::mouseClick(form.widget("Cmd7"), Qt::LeftButton);
    played.question = form.control("LblQuestion").text();
    played.multiplier = game.macros().Multiplier;
    // Read once for all five answers: the question stays the same after right and wrong ones
    // alike.
    const int product = game.macros().ExpectedAnswer;
    const auto answer = [&](bool right) {
        enter(QString::number(product + (right ? 0 : 1)));
        played.verdicts.push_back(form.control("LblFeedback").text());
    };
    answer(true);
    answer(false);
    // Saving now fails as busy. The verdict and the score still come, followed by the message that
    // the score will be saved with the next answer.
    files.failAlways("rename");
    answer(true);
    // The next answer can save again, and what was held back reaches the file with it.
    files.stopFaults();
    answer(false);
    answer(false);
    // The listener is a local object, and the instructions window opened next is no part of what
    // it should record.
    qApp->removeEventFilter(&listener);
    played.heard = listener.heard;

    auto& instructions = dynamic_cast<ui::qt::QtForm&>(
        toolkit.createForm(screens::instructionsWindowLayout(), screens::instructionsWindowEvents({})));
    instructions.show();
    played.instructionsTitle = instructions.window()->windowTitle().toStdString();
    played.instructions = instructions.control("Lbl1").text();
    instructions.unload();
    form.unload();
    played.scoreFile = testing::readBytes(folder.file("MultData.txt"));
    testing::speak("");
    return played;
}

class PlayedInALanguage : public ::testing::TestWithParam<Language> {};

TEST_P(PlayedInALanguage, everythingShownAndSaidIsInTheLanguage_andTheScoreFileIsTheEnglishGamesByte_forByte)
{
    const Language& l = GetParam();
    const Played played = play(l.name);

    EXPECT_EQ(played.title, withValues(l.title, settings::kMakerWeb));
    EXPECT_EQ(played.question, withValues(l.question, std::to_string(played.multiplier), "7"));
    EXPECT_EQ(played.verdicts, (std::vector<std::string>{l.right, l.wrong, l.right, l.wrong, l.wrong}));
    // What is announced is the verdict, a blank and the score's sentence. A right answer adds one
    // and a wrong one takes one away, so the five scores are 1, 0, 1, 0 and -1.
    const auto heard = [&](const char* verdict, int score) {
        return QString::fromStdString(std::string(verdict) + " " + withValues(l.score, "7", std::to_string(score)));
    };
    EXPECT_EQ(played.heard, (std::vector<QString>{heard(l.right, 1), heard(l.wrong, 0), heard(l.right, 1),
                                                  heard(l.wrong, 0), heard(l.wrong, -1)}));
    // Three messages in all: the saves after the busy one succeed without a word.
    EXPECT_EQ(played.messages, (std::vector<Message>{l.noAnswer, l.noTable, l.held}));
    EXPECT_EQ(played.instructionsTitle, l.instructionsTitle);
    EXPECT_EQ(played.instructions, l.instructions);

    // The English game draws its own multiplier, so equal files also mean that the multiplier
    // leaves no trace in them.
    const std::string english = play("").scoreFile;
    // The row of the 7 times table: 2 right, 3 wrong, score -1. The right answer given while the
    // file was busy is among them.
    EXPECT_NE(english.find("\r\n7,2,3,-1\r\n"), std::string::npos) << english;
    EXPECT_EQ(played.scoreFile, english);
}

// GoogleTest needs a distinct, non-empty name for each instance, and English has "" as its
// language, so the names come from a function.
INSTANTIATE_TEST_SUITE_P(EnglishGermanPolish, PlayedInALanguage, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return testing::languageName(info.param.name); });

}  // namespace
}  // namespace trevnik
