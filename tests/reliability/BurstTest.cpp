// A burst of input through the real main window on Qt's offscreen platform:
// 2,000 Enter presses queued on one answer, faster than the game answers
// them, must each count once, in the cells and in the score file.

#include "platform/Random.h"
#include "ui/qt/QtForm.h"
#include "ui/qt/QtToolkit.h"
#include "quiz/Game.h"
#include "tests/FaultyFileOps.h"
#include "tests/Fakes.h"
#include "tests/reliability/Figures.h"
#include "tests/reliability/ScoreTable.h"
#include "screens/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace trevnik {
namespace {

constexpr int kPresses = 2000;
// Its row in a ScoreTable is kTable - 2, as the rows start at table 2: table 7 is row 5.
constexpr int kTable = 7;

TEST(BurstOfInput, everyQueuedEnterCountsOnceOnScreenAndInTheFile)
{
    testing::ScratchFolder folder;
    testing::ScoreTable stored = testing::defaultTable();
    // The cells are correct, incorrect and score, and the score has to agree with the other two:
    // 12345 - 67 = 12278. Starting above zero shows that the presses add to the stored counts.
    stored[kTable - 2] = {"12345", "67", "12278"};
    testing::writeBytes(folder.file("MultData.txt"), testing::toText(stored));

    ui::qt::QtToolkit toolkit;
    std::vector<testing::Message> messages;
    // Answering at once keeps an unexpected message box from stalling the run; the recorded list
    // must still be empty at the end.
    toolkit.setMessageBoxHook([&](std::string_view text, std::string_view title, int style) {
        messages.push_back({std::string(text), std::string(title), style});
        return ui::kOk;
    });
    platform::RandomGenerator random;
    testing::FaultyFileOps files;  // no faults: it only counts the saves
    quiz::Game game(toolkit, quiz::Services{files, random, [&] { return folder.path().string(); },
                                            [] { return std::string("Trevnik"); }});
    auto& form = dynamic_cast<ui::qt::QtForm&>(
        toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(game, {})));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.window()));

    // The table has to be chosen before ExpectedAnswer is read, since the answer typed below
    // belongs to the question this click brings up.
    QTest::mouseClick(form.widget("Cmd" + std::to_string(kTable)), Qt::LeftButton);
    QWidget* box = form.widget("TxtAnswer");
    const QString answer = QString::number(game.macros().ExpectedAnswer);
    QTest::keyClicks(box, answer);

    // Every press is queued before the first one is handled.
    for (int i = 0; i < kPresses; ++i) {
        // Even presses use the main Return key and odd ones the keypad's Enter, 1,000 of each, so
        // both must submit.
        const bool keypad = i % 2 != 0;
        const int key = keypad ? Qt::Key_Enter : Qt::Key_Return;
        const auto modifiers = keypad ? Qt::KeypadModifier : Qt::NoModifier;
        // The event queue takes ownership of a posted event and deletes it, so each one needs its
        // own heap object.
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, modifiers, QStringLiteral("\r")));
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, modifiers, QStringLiteral("\r")));
    }
    // Delivers the whole backlog in this one call; processEvents() then handles what is still
    // waiting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    auto caption = [&](const std::string& name) {
        return qobject_cast<QLabel*>(form.widget(name))->text().toStdString();
    };
    const std::string t = std::to_string(kTable);
    // 12345 + 2000 = 14345. A dropped press would lower this, and one judged wrong would also
    // raise the 67 below.
    EXPECT_EQ(caption("LblC" + t), std::to_string(12345 + kPresses));
    EXPECT_EQ(caption("LblI" + t), "67");
    EXPECT_EQ(caption("LblS" + t), std::to_string(12345 + kPresses - 67));
    EXPECT_TRUE(messages.empty());
    // The text is typed only once, so it must stay in the box for every later press to submit the
    // same answer.
    EXPECT_EQ(qobject_cast<QLineEdit*>(box)->text(), answer);

    testing::ScoreTable expected = stored;
    expected[kTable - 2] = {std::to_string(12345 + kPresses), "67", std::to_string(12345 + kPresses - 67)};
    EXPECT_EQ(testing::readBytes(folder.file("MultData.txt")), testing::toText(expected));
    // The call list is not cleared after start-up, so a save made before the first press would
    // count here too and give 2,001.
    const auto renames = std::count_if(files.calls.begin(), files.calls.end(),
                                       [](const std::string& call) { return call.rfind("rename ", 0) == 0; });
    EXPECT_EQ(renames, kPresses);
    EXPECT_TRUE(files.open.empty());

    testing::reportFigures(std::to_string(kPresses) + " Enter presses queued, " + std::to_string(renames) +
                           " saves, Correct " + stored[kTable - 2].correct + " -> " + caption("LblC" + t));
}

}  // namespace
}  // namespace trevnik
