// Each window's first frame, which the form draws before most controls have
// widgets, against what the widgets draw once they exist: a player must see
// no pixel change when they take over.

#include "Fakes.h"

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "ui/qt/QtForm.h"
#include "ui/qt/QtToolkit.h"
#include "quiz/Game.h"
#include "screens/MainWindow.h"
#include "screens/InstructionsWindow.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace trevnik {
namespace {

using testing::ScratchFolder;

// Names each control whose area differs between the two images, with the
// number of pixels that differ.
std::string differences(const QImage& first, const QImage& later, const ui::FormLayout& layout, qreal scale)
{
    std::ostringstream out;
    for (const ui::ControlSpec& spec : layout.controls) {
        const int height = spec.kind == ui::ControlKind::Line ? 15 : spec.rect.height;
        const QRect area = QRectF(spec.rect.left / 15.0 * scale, spec.rect.top / 15.0 * scale,
                                  spec.rect.width / 15.0 * scale, height / 15.0 * scale)
                               .toAlignedRect()
                               .intersected(first.rect());
        int changed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                changed += first.pixel(x, y) != later.pixel(x, y);
        }
        if (changed > 0)
            out << spec.name << ": " << changed << " pixels\n";
    }
    return out.str();
}

class FirstFrameTest : public ::testing::Test {
protected:
    // Shows the form and grabs its window once before the form has made the
    // widgets and once after.
    void expectSameFrames(ui::Form& created, const ui::FormLayout& layout)
    {
        auto& form = dynamic_cast<ui::qt::QtForm&>(created);
        form.show();
        ASSERT_TRUE(form.drawsControls());
        const QImage first = form.window()->grab().toImage();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
        ASSERT_FALSE(form.drawsControls()) << "the widgets are made once the first frame is out";
        const QImage later = form.window()->grab().toImage();
        ASSERT_EQ(first.size(), later.size());
        EXPECT_EQ(differences(first, later, layout, form.window()->devicePixelRatio()), "");
        EXPECT_TRUE(first == later);
    }

    ScratchFolder folder;
    ui::qt::QtToolkit toolkit;
    platform::RandomGenerator random;
};

TEST_F(FirstFrameTest, mainWindowWithItsScoresIsWhatItsWidgetsThenDraw)
{
    // A negative score is drawn red.
    testing::writeBytes(folder.file("MultData.txt"), "2,1,3,0\r\n3,25,4,1\r\n12,1000,999,7\r\n");
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random,
                                            [this] { return folder.path().string(); },
                                            [] { return std::string("Trevnik"); }});
    expectSameFrames(toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(game, {})),
                     screens::mainWindowLayout());
}

// A text box with the focus draws its frame and cursor as such, and one with
// text draws that: the form leaves both to the system from the start.
TEST_F(FirstFrameTest, textBoxesWithTheFocusOrWithTextHaveTheirWidgetsFromTheStart)
{
    ui::FormLayout layout;
    layout.title = "Boxes";
    layout.clientWidth = 3000;
    layout.clientHeight = 2100;
    layout.back = ui::Colour{0xC0FFFF};
    const char* names[] = {"Focused", "Filled", "Empty"};
    for (int i = 0; i < 3; ++i) {
        ui::ControlSpec box;
        box.kind = ui::ControlKind::TextBox;
        box.name = names[i];
        box.rect = {120, 120 + 600 * i, 2400, 540};
        box.font = ui::Font{"Arial", 12};
        box.tabIndex = i;
        layout.controls.push_back(box);
    }
    ui::FormEvents events;
    events.load = [](ui::Form& form) { form.control("Filled").setText("42"); };
    auto& form = dynamic_cast<ui::qt::QtForm&>(toolkit.createForm(layout, std::move(events)));
    form.show();
    ASSERT_TRUE(form.drawsControls());
    std::map<QString, QString> boxes;
    for (const QLineEdit* box : form.window()->findChildren<QLineEdit*>())
        boxes[box->objectName()] = box->text();
    EXPECT_EQ(boxes, (std::map<QString, QString>{{"Focused", ""}, {"Filled", "42"}}));
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.window()));
    EXPECT_EQ(QApplication::focusWidget(), form.widget("Focused"));
}

TEST_F(FirstFrameTest, aKeyBeforeTheFirstFrameReachesTheFocusedControl)
{
    std::vector<testing::Message> messages;
    toolkit.setMessageBoxHook([&](std::string_view text, std::string_view title, int style) {
        messages.push_back({std::string(text), std::string(title), style});
        return ui::kOk;
    });
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random,
                                            [this] { return folder.path().string(); },
                                            [] { return std::string("Trevnik"); }});
    auto& form = dynamic_cast<ui::qt::QtForm&>(
        toolkit.createForm(screens::mainWindowLayout(), screens::mainWindowEvents(game, {})));
    form.show();
    ASSERT_TRUE(form.drawsControls());
    // Sent straight to the native window, ahead of its first exposure.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(form.window()->windowHandle(), &enter);
    EXPECT_FALSE(form.drawsControls());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (testing::Message{"You haven't entered an answer.", "No answer given", 16}));
}

TEST_F(FirstFrameTest, instructionsAreWhatTheirWidgetsThenDraw)
{
    expectSameFrames(toolkit.createForm(screens::instructionsWindowLayout(), screens::instructionsWindowEvents({})),
                     screens::instructionsWindowLayout());
}

}  // namespace
}  // namespace trevnik
