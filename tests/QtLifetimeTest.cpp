// How the Qt toolkit's windows leave and how its message boxes answer, on
// the offscreen platform: the user's close asks the form, which may keep the
// window, while the program's own unload and end do not ask; a real box
// answers with the button pressed.

#include "ui/qt/QtForm.h"
#include "ui/qt/QtToolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace trevnik {
namespace {

using ui::qt::QtForm;
using ui::qt::QtToolkit;

// The name also serves as the title and, after "Lbl", as the label's name, so that the windows of
// one test differ.
ui::FormLayout smallWindow(const std::string& name)
{
    ui::FormLayout layout;
    layout.name = name;
    layout.title = name;
    layout.clientWidth = 3000;
    layout.clientHeight = 1500;
    layout.back = ui::Colour{0x00C0FFC0};
    ui::ControlSpec label;
    label.kind = ui::ControlKind::Label;
    label.name = "Lbl" + name;
    label.caption = "text";
    label.rect = {120, 120, 2000, 375};
    layout.controls.push_back(label);
    return layout;
}

// What the poll copied from the box before acting on it. If `seen` stays false, the other fields
// are only defaults.
struct BoxSeen {
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString text;
};

// Waits in the box's own loop until it is up, looks at it, then acts on it.
void whenTheBoxIsUp(BoxSeen& seen, std::function<void(QMessageBox&)> act)
{
    // This function returns at once, and the timer fires later in the event loop that the box
    // runs. It must therefore be called before messageBox, and `seen` must live until the box has
    // been answered.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen, act = std::move(act)] {
        // Null until a modal widget is up, and the cast also yields null for one that is not a
        // message box. Either way the next tick tries again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // A direct delete would destroy the lambda that is running, along with its captured `act`.
        // Stopping the timer keeps it from firing again before the deferred deletion.
        poll->deleteLater();
        poll->stop();
        seen.seen = true;
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.text = box->text();
        // Comes last, since the action may close the box that the lines above read.
        act(*box);
    });
    poll->start(10);
}

TEST(QtLifetime, realRetryCancelBox_answersWithTheButtonPressed_andEscapeCancels)
{
    QtToolkit toolkit;
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> act;
        int answer;
    };
    const Case cases[] = {
        {"Retry", [](QMessageBox& box) { box.button(QMessageBox::Retry)->click(); }, ui::kRetry},
        {"Cancel", [](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); }, ui::kCancel},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, ui::kCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxSeen seen;
        // Set up first because messageBox does not return until the box is answered.
        whenTheBoxIsUp(seen, c.act);
        EXPECT_EQ(toolkit.messageBox("Try again?", "Trevnik", ui::kRetryCancel | ui::kExclamation), c.answer);
        // Without this, an answer that came with no box shown could pass for a button press.
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.buttons, QMessageBox::Retry | QMessageBox::Cancel);
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.text, "Try again?");
    }

    // Without the retry flag the box has a lone OK button. Had the poll seen no box, the icon
    // would still be NoIcon and the last check would fail.
    BoxSeen seen;
    whenTheBoxIsUp(seen, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(toolkit.messageBox("Saved later.", "Trevnik", ui::kInformation), ui::kOk);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.icon, QMessageBox::Information);
}

TEST(QtLifetime, theUsersCloseAsksTheForm_andTheProgramsOwnUnloadAndEndDoNot)
{
    QtToolkit toolkit;
    int asked = 0;
    // The form's answer to a close request: false keeps the window, true lets it go.
    bool allow = false;
    int unloads = 0;
    ui::FormEvents events;
    events.closing = [&] {
        ++asked;
        return allow;
    };
    events.unloaded = [&] { ++unloads; };
    auto& a = dynamic_cast<QtForm&>(toolkit.createForm(smallWindow("A"), std::move(events)));
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.window()));

    // QWidget::close returns false when the close is refused. The form was asked once, stays
    // loaded and visible, and no unload is reported.
    EXPECT_FALSE(a.window()->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(a.isLoaded());
    EXPECT_TRUE(a.window()->isVisible());
    EXPECT_EQ(unloads, 0);

    // The same window is closed again, so the earlier refusal must not stick: the form is asked a
    // second time and unloads exactly once.
    allow = true;
    EXPECT_TRUE(a.window()->close());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(a.isLoaded());
    EXPECT_EQ(unloads, 1);

    int neverAsked = 0;
    // Makes events that would refuse a close and count the question. If unload or endProgram
    // asked, the count would rise and the refusal could leave the form loaded.
    const auto refusing = [&] {
        ui::FormEvents e;
        e.closing = [&] {
            ++neverAsked;
            return false;
        };
        return e;
    };
    auto& b = dynamic_cast<QtForm&>(toolkit.createForm(smallWindow("B"), refusing()));
    b.show();
    b.unload();
    EXPECT_FALSE(b.isLoaded());
    auto& c = dynamic_cast<QtForm&>(toolkit.createForm(smallWindow("C"), refusing()));
    c.show();
    // Window C is still open here, so ending the program has to unload it without asking.
    toolkit.endProgram(0);
    EXPECT_FALSE(c.isLoaded());
    EXPECT_EQ(neverAsked, 0);
}

}  // namespace
}  // namespace trevnik
