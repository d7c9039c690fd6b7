// The real main window on Qt's offscreen platform with the test catalog
// (tests/catalogs/fixture.po) in use: the question, its spoken form, the
// verdict and the score a screen reader hears, and a message, come in the
// catalog's language with the game's numbers where the translation puts
// them; a text the catalog lacks or leaves empty stays English, and English
// chosen again gives English windows. Qt's own buttons follow with Qt's
// translations.

#include "Fakes.h"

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

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    std::vector<QString> heard;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("LblFeedback")) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            heard.push_back(iface ? iface->text(QAccessible::Name) : QString());
        }
        return false;
    }
};

class TranslatedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::useCatalog(platform::MoCatalog(testing::readBytes(TREVNIK_FIXTURE_MO)));
        qApp->installEventFilter(&listener);
        toolkit.setMessageBoxHook([this](std::string_view text, std::string_view title, int style) {
            messages.push_back({std::string(text), std::string(title), style});
            return ui::kOk;
        });
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&listener);
        platform::useCatalog({});
    }

    ui::qt::QtForm& open()
    {
        game = std::make_unique<quiz::Game>(
            toolkit, quiz::Services{platform::systemFileOps(), random, [this] { return folder.path().string(); },
                                    [] { return std::string("Trevnik"); }});
        auto& form = dynamic_cast<ui::qt::QtForm&>(
            toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(*game, {})));
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.window()));
        return form;
    }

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
    std::unique_ptr<quiz::Game> game;
    std::vector<Message> messages;
};

TEST_F(TranslatedWindowTest, questionVerdictAndScoreComeInTheCatalogsLanguageWithTheGamesNumbers)
{
    ui::qt::QtForm& form = open();
    EXPECT_EQ(caption(form, "Cmd7"), QStringLiteral("7er-Reihe"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form.widget("Cmd7"))->text(QAccessible::Name),
              QStringLiteral("7er-Reihe"));
    // Not in the catalog.
    EXPECT_EQ(caption(form, "CmdSubmit"), QStringLiteral("Submit Answer"));
    EXPECT_EQ(caption(form, "Label3(5)"), QStringLiteral("10 times table:\u00A0"));

    QTest::keyClick(form.widget("Cmd7"), Qt::Key_Space);
    const int multiplier = game->macros().Multiplier;
    // The translation asks of the table first.
    EXPECT_EQ(caption(form, "LblQuestion"), QStringLiteral("Wie viel ist 7 \u00B7 %1?").arg(multiplier));
    QWidget* box = form.widget("TxtAnswer");
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
              QStringLiteral("Wie viel ist 7 mal %1?").arg(multiplier));

    QTest::keyClicks(box, QString::number(7 * multiplier));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(caption(form, "LblFeedback"), QStringLiteral("Richtig. Gut gemacht!"));
    EXPECT_EQ(listener.heard, std::vector<QString>{QStringLiteral("Richtig. Gut gemacht! Punkte der 7er-Reihe: 1.")});

    // A wrong answer's verdict is not in the catalog: English, with the
    // score's sentence in the catalog's language.
    QTest::keyClicks(box, QString::number(7 * multiplier + 1));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(caption(form, "LblFeedback"), QStringLiteral("That is not correct. Have another try."));
    ASSERT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(listener.heard[1], QStringLiteral("That is not correct. Have another try. Punkte der 7er-Reihe: 0."));

    // The title's translation is empty: English.
    qobject_cast<QLineEdit*>(box)->clear();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(messages, (std::vector<Message>{{"Du hast keine Antwort eingegeben.", "No answer given", ui::kCriticalStop}}));
}

TEST_F(TranslatedWindowTest, theInstructionsCloseButtonIsTheTextOfItsContext)
{
    auto& form = dynamic_cast<ui::qt::QtForm&>(
        toolkit.createForm(screens::instructionsWindowLayout(), screens::instructionsWindowEvents({})));
    EXPECT_EQ(caption(form, "CmdClose"), QStringLiteral("Schlie\u00DFen"));
    form.unload();
}

TEST_F(TranslatedWindowTest, englishChosenAgainMakesEnglishWindows_andLeavesTheOthersLayoutWhole)
{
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
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &buttons] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        for (QAbstractButton* button : box->buttons())
            buttons.push_back(button->text().remove(QLatin1Char('&')));
        buttons.sort();
        box->button(QMessageBox::Cancel)->click();
    });
    poll->start(10);
}

TEST(QtTranslations, aMessageBoxsButtonsSpeakTheProgramsLanguage)
{
    ui::qt::QtToolkit toolkit;
    const auto buttons = [&toolkit] {
        QStringList seen;
        readButtonsThenCancel(seen);
        EXPECT_EQ(toolkit.messageBox("Try again?", "Trevnik", ui::kRetryCancel | ui::kExclamation), ui::kCancel);
        return seen;
    };
    EXPECT_FALSE(ui::qt::installQtTranslations(""));
    EXPECT_FALSE(ui::qt::installQtTranslations("xx"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry")}));

    ASSERT_TRUE(ui::qt::installQtTranslations("de_AT")) << "Qt's translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Wiederholen")}));

    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("Cancel"), QStringLiteral("Retry")}));
}

}  // namespace
}  // namespace trevnik
