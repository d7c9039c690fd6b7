// Keys and clicks as a player gives them, through SendInput: the tab walk,
// Enter, Space and Escape without default or cancel button, KeyPress of the
// text box, the focus kept across activation, clicks on labels and
// pictures, and the pointer over each kind of control.

#include "tests/win32/ToolkitTesting.h"

#include <gtest/gtest.h>

#include <map>

namespace trevnik::testing {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

// Builds a spec by way of controlSpec and gives it Arial 12, save for two kinds: a picture shows
// no text, and a push button is left without a font so that it takes the toolkit's own. The
// default tab of -1 is for a control without a tab position, such as PicMob.
ControlSpec spec(ControlKind kind, std::string name, std::string caption, ui::Rect rect, int tab = -1)
{
    ControlSpec c = controlSpec(kind, std::move(name), std::move(caption), rect, tab);
    if (kind != ControlKind::Picture && kind != ControlKind::PushButton)
        c.font = ui::Font{"Arial", 12};
    return c;
}

// Tab positions out of layout order, with labels holding some of them.
ui::FormLayout keysLayout()
{
    ui::FormLayout f;
    f.name = "FrmKeys";
    f.title = "Keys";
    f.clientWidth = 6000;
    f.clientHeight = 3000;
    f.back = ui::Colour{0x00C0FFFF};
    f.pointerIcon = "pointer.ico";
    f.pointerHotX = 11;
    f.pointerHotY = 1;
    auto& c = f.controls;
    // By tab position the order is CmdA 0, TxtA 1, Label1 2, CmdB 3, LblClick 4, CmdC 5. The walk
    // must step over the labels at 2 and 4, and following the order of these calls instead would
    // give a different walk.
    c.push_back(spec(ControlKind::Label, "Label1", "Heading", {120, 120, 2000, 375}, 2));
    c.push_back(spec(ControlKind::Button, "CmdB", "B", {120, 600, 1500, 500}, 3));
    c.push_back(spec(ControlKind::TextBox, "TxtA", "", {1800, 600, 1500, 500}, 1));
    c.push_back(spec(ControlKind::PushButton, "CmdC", "C", {3480, 600, 975, 375}, 5));
    c.push_back(spec(ControlKind::Button, "CmdA", "A", {120, 1200, 1500, 500}, 0));
    ControlSpec clickable = spec(ControlKind::Label, "LblClick", "Click me", {1800, 1200, 2000, 375}, 4);
    clickable.pointer = ui::Pointer::Custom;
    c.push_back(clickable);
    ControlSpec picture = spec(ControlKind::Picture, "PicMob", "", {120, 1800, 1800, 900});
    picture.picture = "mob.jpg";
    picture.pointer = ui::Pointer::Custom;
    c.push_back(picture);
    return f;
}

// A second window whose one button can take the focus, so that activating it draws the focus away
// from FrmKeys.
ui::FormLayout otherLayout()
{
    ui::FormLayout f;
    f.name = "FrmOther";
    f.title = "Other";
    f.clientWidth = 3000;
    f.clientHeight = 1500;
    f.back = ui::Colour{0x00C0FFC0};
    f.controls.push_back(spec(ControlKind::PushButton, "CmdOther", "Other", {120, 120, 975, 375}, 0));
    return f;
}

// Shows the keys form before each test and records what its handlers receive. Input sent by the
// tests arrives through the message queue, so a test waits for the recorded effect before it
// compares anything.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers any message box at once, so that none can hold up a test, and keeps its text for
        // tests that expect no box.
        toolkit.setMessageBoxHook([this](std::string_view text, std::string_view, int) {
            messages.emplace_back(text);
            return ui::kOk;
        });
        ui::FormEvents events;
        for (const char* name : {"CmdA", "CmdB", "CmdC", "LblClick", "PicMob"}) {
            // The name is captured by value because the handler runs long after the loop variable
            // is gone; it points to a string literal, which stays valid.
            events.click[name] = [this, name] {
                ++clicks[name];
                focusAtClick[name] = GetFocus();
            };
        }
        // The code is noted as it arrives, before the handler changes it. Then 'a' becomes 'b',
        // 'x' becomes 0, which drops the character, and all others pass unchanged.
        events.keyPress["TxtA"] = [this](int& keyAscii) {
            codes.push_back(keyAscii);
            if (keyAscii == 'a')
                keyAscii = 'b';
            else if (keyAscii == 'x')
                keyAscii = 0;
        };
        form = &static_cast<Win32Form&>(toolkit.createForm(keysLayout(), std::move(events)));
        ASSERT_TRUE(showInFront(toolkit, *form));
    }

    HWND widget(const std::string& name) const { return form->widget(name); }
    // Waits because a key or click may still be queued when this is called; GetFocus sees only
    // windows of the calling thread.
    bool focusOn(const std::string& name)
    {
        return waitFor(toolkit, [&] { return GetFocus() == widget(name); });
    }
    int clicksOf(const std::string& name) const
    {
        // Looks the name up without operator[], which would add an entry and cannot be used in a
        // const method.
        const auto it = clicks.find(name);
        return it == clicks.end() ? 0 : it->second;
    }
    int totalClicks() const
    {
        int total = 0;
        for (const auto& [name, count] : clicks)
            total += count;
        return total;
    }

    Win32Toolkit toolkit;
    Win32Form* form = nullptr;
    std::map<std::string, int> clicks;
    // The focused window while the handler ran; a later click on the same control overwrites it.
    std::map<std::string, HWND> focusAtClick;
    std::vector<int> codes;
    std::vector<std::string> messages;
};

TEST_F(InputTest, firstShow_focusesTheLowestTabPosition_andTabWalksBothWaysAndWraps)
{
    EXPECT_TRUE(focusOn("CmdA"));
    struct Step {
        bool back;
        const char* focus;
    };
    // Forward from CmdA at 0 the stops are 1, 3, 5 and then 0 again; backward from 0 the first
    // stop is 5.
    const Step steps[] = {
        {false, "TxtA"}, {false, "CmdB"}, {false, "CmdC"}, {false, "CmdA"},  // wraps
        {true, "CmdC"},  {true, "CmdB"},  {true, "TxtA"},  {true, "CmdA"},  {true, "CmdC"},
    };
    for (const Step& step : steps) {
        pressKey(VK_TAB, step.back);
        EXPECT_TRUE(focusOn(step.focus)) << (step.back ? "Shift+Tab to " : "Tab to ") << step.focus;
    }
    EXPECT_EQ(totalClicks(), 0);
    EXPECT_TRUE(codes.empty()) << "Tab is no KeyPress";
}

TEST_F(InputTest, enterAndSpace_clickTheFocusedButton_andEscapeDoesNothing)
{
    for (const char* name : {"CmdA", "CmdB", "CmdC"}) {
        SCOPED_TRACE(name);
        form->control(name).setFocus();
        ASSERT_TRUE(focusOn(name));
        // Sent without a wait of its own: input keeps its order, so once the click from Enter is
        // seen, Escape has been handled too.
        pressKey(VK_ESCAPE);
        pressKey(VK_RETURN);
        EXPECT_TRUE(waitFor(toolkit, [&] { return clicksOf(name) == 1; }));
        pressKey(VK_SPACE);
        EXPECT_TRUE(waitFor(toolkit, [&] { return clicksOf(name) == 2; }));
        // Escape came first and clicked nothing, nor moved the focus.
        EXPECT_EQ(totalClicks(), 2);
        EXPECT_EQ(GetFocus(), widget(name));
        // Counts start afresh for each button; otherwise the total of 2 expected above would be 4
        // on the second pass.
        clicks.clear();
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(InputTest, enterInTheTextBox_reachesKeyPressAs13_andNoButton)
{
    form->control("TxtA").setFocus();
    ASSERT_TRUE(focusOn("TxtA"));
    pressKey('1');
    pressKey('2');
    pressKey(VK_RETURN);
    pressKey(VK_ESCAPE);
    pressKey('3');
    // Five codes but three characters: Enter and Escape reach the handler and add nothing to the
    // text.
    ASSERT_TRUE(waitFor(toolkit, [&] { return codes.size() == 5; }));
    EXPECT_EQ(codes, (std::vector<int>{'1', '2', 13, 27, '3'}));
    EXPECT_EQ(form->control("TxtA").text(), "123");
    EXPECT_EQ(totalClicks(), 0);
    EXPECT_EQ(GetFocus(), widget("TxtA"));
}

TEST_F(InputTest, keyPress_changesAndSwallowsCharactersBeforeTheBoxActs)
{
    form->control("TxtA").setFocus();
    ASSERT_TRUE(focusOn("TxtA"));
    // The virtual-key code of a letter is its capital, and pressed without Shift it types the
    // small one. So A, X, A, 7 arrive as a, x, a, 7, and the box receives b, nothing, b, 7.
    for (const WORD key : {'A', 'X', 'A', '7'})
        pressKey(key);
    ASSERT_TRUE(waitFor(toolkit, [&] { return codes.size() == 4; }));
    EXPECT_EQ(codes, (std::vector<int>{'a', 'x', 'a', '7'}));
    EXPECT_EQ(form->control("TxtA").text(), "bb7");
    // Backspace also comes as a character, code 8; the handler leaves it alone and the box deletes
    // the 7.
    pressKey(VK_BACK);
    ASSERT_TRUE(waitFor(toolkit, [&] { return codes.size() == 5; }));
    EXPECT_EQ(codes.back(), 8);
    EXPECT_EQ(form->control("TxtA").text(), "bb");
}

TEST_F(InputTest, focus_returnsWhereItWas_whenTheWindowIsActivatedAgain)
{
    // CmdC has the highest tab position, so a focus that merely went back to the first stop, CmdA,
    // would not pass for one that was restored.
    form->control("CmdC").setFocus();
    ASSERT_TRUE(focusOn("CmdC"));
    auto& other = static_cast<Win32Form&>(toolkit.createForm(otherLayout(), {}));
    ASSERT_TRUE(showInFront(toolkit, other));
    EXPECT_TRUE(waitFor(toolkit, [&] { return GetFocus() == other.widget("CmdOther"); }));
    ASSERT_TRUE(showInFront(toolkit, *form));
    EXPECT_TRUE(focusOn("CmdC"));
    // The other window kept its own.
    ASSERT_TRUE(showInFront(toolkit, other));
    EXPECT_TRUE(waitFor(toolkit, [&] { return GetFocus() == other.widget("CmdOther"); }));
}

TEST_F(InputTest, clicks_reachLabelsPicturesAndButtons_aButtonTakingTheFocusFirst)
{
    for (const char* name : {"LblClick", "PicMob", "CmdB"}) {
        SCOPED_TRACE(name);
        clickOn(widget(name));
        EXPECT_TRUE(waitFor(toolkit, [&] { return clicksOf(name) == 1; }));
    }
    // The focus was on CmdA since the first show, so finding CmdB here means that it moved before
    // the handler ran.
    EXPECT_EQ(focusAtClick["CmdB"], widget("CmdB"));
    // A label takes no focus: the button keeps it.
    clickOn(widget("LblClick"));
    EXPECT_TRUE(waitFor(toolkit, [&] { return clicksOf("LblClick") == 2; }));
    EXPECT_EQ(GetFocus(), widget("CmdB"));
    EXPECT_EQ(totalClicks(), 4);
}

TEST_F(InputTest, pointer_isTheCustomOneOverCustomControls_andTheSystemsElsewhere)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM);
    HCURSOR custom = nullptr;
    pointAt(widget("PicMob"));
    // The test has no handle to the custom pointer, so it takes the first one that is neither
    // arrow nor beam; the hot spot checked below must match the 11, 1 of the layout.
    ASSERT_TRUE(waitFor(toolkit, [&] {
        custom = GetCursor();
        return custom && custom != arrow && custom != beam;
    }));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(custom, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 11u);
    EXPECT_EQ(info.yHotspot, 1u);
    BITMAP bitmap{};
    // A monochrome pointer has no colour bitmap; its mask has the same width.
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 32);
    // GetIconInfo creates both bitmaps for the caller, who must delete them; the pointer itself is
    // not the test's to destroy.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    struct Case {
        const char* control;
        HCURSOR pointer;
    };
    // Neighbouring cases expect different pointers, and the first differs from the one left by
    // PicMob above, so a wait cannot succeed on the previous control's pointer.
    const Case cases[] = {
        {"Label1", arrow}, {"LblClick", custom}, {"CmdB", arrow}, {"TxtA", beam}, {"PicMob", custom}, {"CmdC", arrow},
    };
    for (const Case& c : cases) {
        pointAt(widget(c.control));
        EXPECT_TRUE(waitFor(toolkit, [&] { return GetCursor() == c.pointer; })) << c.control;
    }
    // The form itself, between the controls.
    RECT r{};
    GetWindowRect(form->window(), &r);
    SetCursorPos(r.right - 5, r.bottom - 5);
    EXPECT_TRUE(waitFor(toolkit, [&] { return GetCursor() == arrow; }));
}

}  // namespace
}  // namespace trevnik::testing
