// What the real windows tell a screen reader on Qt's offscreen platform: the
// interfaces that the Linux accessibility bridge hands on, and the events it
// is sent, recorded in place of the bridge.

#include "Fakes.h"
#include "desktop/FakeUrlOpener.h"

#include "desktop/Links.h"
#include "platform/FileOps.h"
#include "platform/Random.h"
#include "ui/qt/QtForm.h"
#include "ui/qt/QtToolkit.h"
#include "quiz/Game.h"
#include "screens/MainWindow.h"
#include "screens/InstructionsWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// GoogleTest finds a printer by argument-dependent lookup, so this one has to stand in the global
// namespace beside QString; inside trevnik a failed comparison would not find it.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace trevnik {
namespace {

using testing::ScratchFolder;

// What a screen reader is sent comes from the widgets' focus and show events,
// which the bridge turns into its own; offscreen there is no bridge, so the
// test watches the events themselves, with the accessible name at the time.
struct Heard {
    QEvent::Type type;
    QString object;  // the widget's object name
    QString name;
};

// Installed on the application object, so it sees the events of all widgets, and sees them before
// the widget itself does. The name it records is therefore the one already set when the event went
// out, not one set by the handler.
class Listener : public QObject {
public:
    std::vector<Heard> heard;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application-wide filter also gets events of QWindow objects, which are shown and
        // focused too; the widget test keeps those out, so one show of a window is not recorded
        // twice.
        if ((event->type() == QEvent::Show || event->type() == QEvent::FocusIn) && watched->isWidgetType()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
            heard.push_back({event->type(), watched->objectName(), iface ? iface->text(QAccessible::Name) : QString()});
        }
        // False passes the event on. With true the widgets would never receive their own show and
        // focus events, and the test would change what it watches.
        return false;
    }
};

class AccessibleWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qApp->installEventFilter(&listener);
        toolkit.setMessageBoxHook([](std::string_view, std::string_view, int) { return ui::kOk; });
    }
    void TearDown() override { qApp->removeEventFilter(&listener); }

    void open()
    {
        game = std::make_unique<quiz::Game>(
            toolkit, quiz::Services{platform::systemFileOps(), random, [this] { return folder.path().string(); },
                                    [] { return std::string("Trevnik"); }});
        screens::MainWindowActions actions;
        actions.openLink = [this](const std::string& control) { desktop::openLink(opener, control); };
        auto& created = toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(*game, std::move(actions)));
        form = &dynamic_cast<ui::qt::QtForm&>(created);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->window()));
        ASSERT_FALSE(form->drawsControls());
    }

    QAccessibleInterface* accessible(const char* name) const
    {
        QWidget* widget = form->widget(name);
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }

    // Answers as a player would, with key presses and Return, so the box's own key handling runs.
    // Clearing comes first because typed keys add to what is there: 22 typed after a left-over 21
    // would be read as 2122.
    void answer(int product)
    {
        QWidget* box = form->widget("TxtAnswer");
        qobject_cast<QLineEdit*>(box)->clear();
        QTest::keyClicks(box, QString::number(product));
        QTest::keyClick(box, Qt::Key_Return);
    }

    // The spoken texts of the times the feedback appeared to a screen reader.
    std::vector<QString> notifications() const
    {
        std::vector<QString> spoken;
        for (const Heard& h : listener.heard) {
            // Calling show() on a visible widget sends no Show event. Two equal feedback texts in
            // a row thus give two entries only when the label was hidden in between, which is what
            // makes a reader speak the second one.
            if (h.type == QEvent::Show && h.object == QLatin1String("LblFeedback"))
                spoken.push_back(h.name);
        }
        return spoken;
    }

    Listener listener;
    testing::FakeUrlOpener opener;
    ScratchFolder folder;
    ui::qt::QtToolkit toolkit;
    platform::RandomGenerator random;
    std::unique_ptr<quiz::Game> game;
    ui::qt::QtForm* form = nullptr;
};

TEST_F(AccessibleWindowTest, questionNamesTheAnswerBoxInWordsAsTheFocusArrives)
{
    open();
    QWidget* box = form->widget("TxtAnswer");
    // Drops the events of the opening, so that a focus the box received at start cannot pass for
    // the one the question brings.
    listener.heard.clear();
    QTest::keyClick(form->widget("Cmd7"), Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), box);
    // The multiplier is random, so the expected text is built from the one the game drew: a 4
    // gives "What is 4 times 7".
    const QString question = QStringLiteral("What is %1 times 7").arg(game->macros().Multiplier);

    // The name was there before the focus event went out.
    bool focusSeen = false;
    for (const Heard& h : listener.heard) {
        if (h.type == QEvent::FocusIn && h.object == QLatin1String("TxtAnswer")) {
            focusSeen = true;
            EXPECT_EQ(h.name, question);
        }
    }
    // Without this the loop above would pass when no focus event came at all.
    EXPECT_TRUE(focusSeen);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(iface->text(QAccessible::Name), question);
    // Asks for the objects that label the box. There must be exactly one, the question label, so
    // the link between the two is checked as well as the text.
    const auto labels = iface->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), form->widget("LblQuestion"));
    // The screen keeps the "*" sign while the spoken name says "times"; the two texts are set
    // apart on purpose and must not be merged.
    EXPECT_EQ(qobject_cast<QLabel*>(form->widget("LblQuestion"))->text(),
              QStringLiteral("What is %1 * 7").arg(game->macros().Multiplier));
}

TEST_F(AccessibleWindowTest, everyAnswerIsSpokenWithTheScoreAndNothingBefore)
{
    open();
    QTest::keyClick(form->widget("Cmd7"), Qt::Key_Space);
    EXPECT_TRUE(notifications().empty()) << "a notification at start or at a question";
    const int product = game->macros().ExpectedAnswer;

    // One right and two wrong answers take the score from 1 to 0 to -1. The last two share their
    // feedback text, so they also show that a repeated message is spoken again.
    answer(product);
    answer(product + 1);
    answer(product + 1);
    const std::vector<QString> expected{
        QStringLiteral("That is correct. Well done! 7 times table score is 1."),
        QStringLiteral("That is not correct. Have another try. 7 times table score is 0."),
        QStringLiteral("That is not correct. Have another try. 7 times table score is -1."),
    };
    EXPECT_EQ(notifications(), expected);
    EXPECT_EQ(QApplication::focusWidget(), form->widget("TxtAnswer")) << "the focus stays in the box";

    QAccessibleInterface* feedback = accessible("LblFeedback");
    EXPECT_EQ(feedback->role(), QAccessible::Notification);
    // The visible label leaves out the score sentence, which belongs to the accessible name alone.
    EXPECT_EQ(qobject_cast<QLabel*>(form->widget("LblFeedback"))->text(),
              QStringLiteral("That is not correct. Have another try."));
    EXPECT_TRUE(form->widget("LblFeedback")->isVisible());

    // A new question empties the feedback without a word.
    QTest::keyClick(form->widget("Cmd7"), Qt::Key_Space);
    // Still three: emptying the label must not count as another appearance.
    EXPECT_EQ(notifications().size(), expected.size());
    EXPECT_EQ(qobject_cast<QLabel*>(form->widget("LblFeedback"))->text(), QString());
}

// The host of the site an address leads to: an affiliate network's click
// address leads on to its target.
std::string siteOf(std::string address)
{
    if (const auto target = address.find("wgtarget="); target != std::string::npos)
        address.erase(0, target + 9);
    if (const auto scheme = address.find("://"); scheme != std::string::npos)
        address.erase(0, scheme + 3);
    return address.substr(0, address.find_first_of("/:?#&"));
}

TEST_F(AccessibleWindowTest, picturesAndLinksSayWhatTheirClicksOpen)
{
    open();
    // Each control is named after what its own click hands the desktop,
    // so that two pictures' sites swapped are heard as wrong.
    for (const char* picture : {"MobPic", "AmazonPic", "WorksPic"}) {
        SCOPED_TRACE(picture);
        opener.addresses.clear();
        QTest::mouseClick(form->widget(picture), Qt::LeftButton);
        ASSERT_EQ(opener.addresses.size(), 1u);
        const std::string site = siteOf(opener.addresses[0]);
        ASSERT_FALSE(site.empty()) << opener.addresses[0];
        QAccessibleInterface* iface = accessible(picture);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Graphic);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), "Sponsor's picture, opens " + site)
            << "its click opens " << opener.addresses[0];
    }
    for (const char* link : {"LblWebLink", "LblMailLink"}) {
        SCOPED_TRACE(link);
        opener.addresses.clear();
        QTest::mouseClick(form->widget(link), Qt::LeftButton);
        ASSERT_EQ(opener.addresses.size(), 1u);
        QAccessibleInterface* iface = accessible(link);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Link);
        const std::string name = iface->text(QAccessible::Name).toStdString();
        ASSERT_FALSE(name.empty());
        EXPECT_NE(opener.addresses[0].find(name), std::string::npos)
            << "said as '" << name << "', opens " << opener.addresses[0];
    }
    EXPECT_NE(QAccessible::queryAccessibleInterface(form->window())->role(), QAccessible::Dialog);

    // The score table reads as it shows.
    for (const char* cell : {"Label3(4)", "LblC7", "LblI7", "LblS7"}) {
        SCOPED_TRACE(cell);
        QAccessibleInterface* iface = accessible(cell);
        EXPECT_EQ(iface->role(), QAccessible::StaticText);
        EXPECT_EQ(iface->text(QAccessible::Name), qobject_cast<QLabel*>(form->widget(cell))->text());
    }
    EXPECT_EQ(accessible("LblS7")->text(QAccessible::Name), QStringLiteral("0"));
}

// A screen reader hears of an activation only as Qt passes on the window
// system's news of one, a spontaneous event: one the program sends itself
// never reaches it.
class SpontaneousActivations : public QObject {
public:
    explicit SpontaneousActivations(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~SpontaneousActivations() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowActivate && event->spontaneous())
            ++count;
        return false;
    }

private:
    QWidget* m_window;
};

TEST_F(AccessibleWindowTest, screenReaderArrivingAfterTheWindowIsActiveHearsItActivatedAgain)
{
    open();
    SpontaneousActivations activations(form->window());
    QAccessible::setActive(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count > 0; }, 5000));
    QAccessible::setActive(false);
    EXPECT_EQ(activations.count, 1);
    EXPECT_EQ(QApplication::activeWindow(), form->window());
    EXPECT_EQ(QApplication::focusWidget(), form->widget("CmdSubmit")) << "the focus is back where it was";
}

TEST_F(AccessibleWindowTest, instructionsWindowIsReadOutAsADialogOfItsText)
{
    ui::Form& created = toolkit.createForm(screens::instructionsWindowLayout(), screens::instructionsWindowEvents({}));
    auto& inst = dynamic_cast<ui::qt::QtForm&>(created);
    inst.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(inst.window()));

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(inst.window());
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Instructions"));
    // What a screen reader reads of a dialog: its labels, then the focus.
    QStringList texts;
    for (int i = 0; i < window->childCount(); ++i) {
        if (window->child(i)->role() == QAccessible::StaticText)
            texts << window->child(i)->text(QAccessible::Name);
    }
    ASSERT_EQ(texts, QStringList{qobject_cast<QLabel*>(inst.widget("Lbl1"))->text()});
    EXPECT_TRUE(texts.front().contains(QStringLiteral("Watch your score increase or decrease.")));
    EXPECT_EQ(QApplication::focusWidget(), inst.widget("CmdClose"));
}

}  // namespace
}  // namespace trevnik
