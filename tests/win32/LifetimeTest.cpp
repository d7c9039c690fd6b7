// How windows come and go: Load before the first show, unload (also from the
// window's own handler), the run that ends with the last window or with
// endProgram, errors that leave a handler, the message-box seam and the real
// modal message box.

#include "platform/Error.h"
#include "tests/win32/ToolkitTesting.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace trevnik::testing {
namespace {

using ui::ControlKind;
using ui::ControlSpec;

// Builds the form these tests share: a button with the given name and a label named after the
// form, so oneButton("A", "CmdA") holds CmdA and LblA. The rectangles are in twips; at 96 dpi,
// where 15 twips make a pixel, the button lands at 8, 8 and measures 65 by 25 pixels.
ui::FormLayout oneButton(const std::string& name, const std::string& button)
{
    ui::FormLayout f;
    f.name = name;
    f.title = name;
    f.clientWidth = 3000;
    f.clientHeight = 1500;
    f.back = ui::Colour{0x00C0FFC0};
    ControlSpec c;
    c.kind = ControlKind::PushButton;
    c.name = button;
    c.caption = button;
    c.rect = {120, 120, 975, 375};
    c.tabIndex = 0;
    f.controls.push_back(c);
    ControlSpec label;
    label.kind = ControlKind::Label;
    label.name = "Lbl" + name;
    label.caption = "text";
    label.rect = {120, 600, 2000, 375};
    f.controls.push_back(label);
    return f;
}

// Posts the button's click, as the button itself reports one.
void postClick(Win32Form& form, const std::string& button)
{
    const HWND w = form.widget(button);
    PostMessageW(form.window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), BN_CLICKED), reinterpret_cast<LPARAM>(w));
}

TEST(Lifetime, loadRunsOnceBeforeTheFirstShow_andFindsTheControls)
{
    Win32Toolkit toolkit;
    int loads = 0;
    // Starts as true so that a load handler that never ran also fails the check below.
    bool visibleAtLoad = true;
    ui::FormEvents events;
    // Load fires inside createForm, which is why the count is already 1 right after that call and
    // why the label must be reachable from the handler.
    events.load = [&](ui::Form& self) {
        ++loads;
        visibleAtLoad = IsWindowVisible(static_cast<Win32Form&>(self).window()) != FALSE;
        self.control("LblA").setText("loaded");
    };
    auto& form = static_cast<Win32Form&>(toolkit.createForm(oneButton("A", "CmdA"), std::move(events)));
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(visibleAtLoad);
    EXPECT_EQ(windowText(form.widget("LblA")), "loaded");
    form.show();
    form.show();
    EXPECT_EQ(loads, 1);
    // The form holds only CmdA and LblA. Asking for another name has to throw, so reaching the
    // line after the lookup is itself a failure.
    try {
        form.control("LblC0");
        ADD_FAILURE() << "no error for a name the form does not have";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.kind(), platform::ErrorKind::NoSuchControl);
    }
}

TEST(Lifetime, unloadFromItsOwnHandler_destroysTheWindow_andTheLastWindowEndsTheRun)
{
    Win32Toolkit toolkit;
    ui::Form* self = nullptr;
    int unloaded = 0;
    bool otherOpenWhenFirstClosed = false;
    Win32Form* other = nullptr;
    ui::FormEvents events;
    // The click handler is written before the form exists, so load, which runs during createForm,
    // hands it the pointer it needs.
    events.load = [&](ui::Form& form) { self = &form; };
    bool goneAtOnce = false;
    events.click["CmdA"] = [&] {
        // The handle is taken before unload because IsWindow has to be asked about the old window
        // afterwards.
        const HWND window = static_cast<Win32Form*>(self)->window();
        self->unload();
        // The window goes at once; the form object, still running this
        // handler, once the loop has control back.
        goneAtOnce = !IsWindow(window) && !static_cast<Win32Form*>(self)->isLoaded();
    };
    // Runs while the first form unloads. Posting WM_CLOSE leaves the second window open until the
    // loop gets to the message, so the two closings happen one after the other inside the same
    // run.
    events.unloaded = [&] {
        ++unloaded;
        otherOpenWhenFirstClosed = other && IsWindow(other->window());
        // The other window stays; closing it must end the run, and only that.
        PostMessageW(other->window(), WM_CLOSE, 0, 0);
    };
    auto& a = static_cast<Win32Form&>(toolkit.createForm(oneButton("A", "CmdA"), std::move(events)));
    int otherUnloaded = 0;
    ui::FormEvents otherEvents;
    otherEvents.unloaded = [&] { ++otherUnloaded; };
    // Has to be set before run starts, since the first form's unloaded handler dereferences it.
    other = &static_cast<Win32Form&>(toolkit.createForm(oneButton("B", "CmdB"), std::move(otherEvents)));
    // Both handles are kept as plain values, because the form objects cannot be relied on once run
    // has returned.
    const HWND first = a.window();
    const HWND second = other->window();
    a.show();
    other->show();
    postClick(a, "CmdA");

    EXPECT_EQ(toolkit.run(), 0);
    EXPECT_TRUE(goneAtOnce);
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(otherUnloaded, 1);
    EXPECT_TRUE(otherOpenWhenFirstClosed);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
    // A run that stops because its last window closed returns 0 and does not count as ended; only
    // the endProgram test expects hasEnded to be true.
    EXPECT_FALSE(toolkit.hasEnded());
}

// Both clicks are queued before run starts. The first handler calls endProgram(3), which must
// close both windows, still fire unloaded for each form, and make run return 3, while the second
// click never reaches its handler.
TEST(Lifetime, endProgram_closesEveryWindowAtOnce_deliversNothingMore_andRunReturnsTheCode)
{
    Win32Toolkit toolkit;
    int lateClicks = 0;
    int unloads = 0;
    ui::FormEvents events;
    events.click["CmdA"] = [&] { toolkit.endProgram(3); };
    events.unloaded = [&] { ++unloads; };
    auto& a = static_cast<Win32Form&>(toolkit.createForm(oneButton("A", "CmdA"), std::move(events)));
    ui::FormEvents otherEvents;
    otherEvents.click["CmdB"] = [&] { ++lateClicks; };
    otherEvents.unloaded = [&] { ++unloads; };
    auto& b = static_cast<Win32Form&>(toolkit.createForm(oneButton("B", "CmdB"), std::move(otherEvents)));
    const HWND first = a.window();
    const HWND second = b.window();
    a.show();
    b.show();
    postClick(a, "CmdA");
    postClick(b, "CmdB");  // queued behind the end

    EXPECT_EQ(toolkit.run(), 3);
    EXPECT_TRUE(toolkit.hasEnded());
    EXPECT_EQ(toolkit.exitCode(), 3);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(unloads, 2);
    EXPECT_EQ(lateClicks, 0);
    // Pumps once more after the end, so a click still sitting in the queue would show up in the
    // count here.
    toolkit.processPending();
    EXPECT_EQ(lateClicks, 0);
}

TEST(Lifetime, errorLeavingAHandler_isShownInAMessageBox_thenTheProgramEnds)
{
    Win32Toolkit toolkit;
    std::vector<std::string> messages;
    int style = 0;
    toolkit.setMessageBoxHook([&](std::string_view text, std::string_view title, int s) {
        messages.push_back(std::string(title) + ": " + std::string(text));
        style = s;
        return ui::kOk;
    });
    ui::FormEvents events;
    events.click["CmdA"] = [] { throw std::runtime_error("The disk is full."); };
    auto& a = static_cast<Win32Form&>(toolkit.createForm(oneButton("A", "CmdA"), std::move(events)));
    const HWND window = a.window();
    a.show();
    postClick(a, "CmdA");

    EXPECT_EQ(toolkit.run(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Trevnik: Trevnik has to close because of this error:\n\nThe disk is full.");
    EXPECT_EQ(style, ui::kCriticalStop);
    EXPECT_FALSE(IsWindow(window));
}

struct BoxSeen {
    HWND owner = nullptr;
    bool otherEnabled = true;
    std::string title;
    std::string text;
    bool hasIcon = false;
    bool hasCancel = true;
    bool hasRetry = true;
    bool closed = false;
};

BoxSeen* g_seen = nullptr;
HWND g_other = nullptr;
ULONGLONG g_deadline = 0;
int g_press = IDOK;

// Enumeration callback that stores the first visible window of class #32770, the system's dialog
// class, through the pointer in found. Returning FALSE stops the search; TRUE moves on to the next
// window.
BOOL CALLBACK findBox(HWND window, LPARAM found)
{
    if (className(window) == L"#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Runs in the message box's own loop: looks at the box, then presses the
// button g_press.
void CALLBACK closeBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findBox, reinterpret_cast<LPARAM>(&box));
    if (!box) {
        if (GetTickCount64() > g_deadline)
            KillTimer(nullptr, timer);  // the test fails on what it saw
        return;
    }
    KillTimer(nullptr, timer);
    g_seen->owner = GetWindow(box, GW_OWNER);
    g_seen->otherEnabled = IsWindowEnabled(g_other) != FALSE;
    g_seen->title = windowText(box);
    g_seen->text = windowText(GetDlgItem(box, 0xFFFF));
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && className(child) == L"Static")
            g_seen->hasIcon = SendMessageW(child, STM_GETICON, 0, 0) != 0;
        if (g_seen->text.empty() && className(child) == L"Static" && !windowText(child).empty())
            g_seen->text = windowText(child);
    }
    g_seen->hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    g_seen->hasRetry = GetDlgItem(box, IDRETRY) != nullptr;
    g_seen->closed = true;
    SendMessageW(box, WM_COMMAND, WPARAM(g_press), 0);
}

TEST(Lifetime, realMessageBox_isModalToEveryWindow_withTheErrorIconAndOneButton)
{
    Win32Toolkit toolkit;
    auto& a = static_cast<Win32Form&>(toolkit.createForm(oneButton("A", "CmdA"), {}));
    auto& b = static_cast<Win32Form&>(toolkit.createForm(oneButton("B", "CmdB"), {}));
    ASSERT_TRUE(showInFront(toolkit, b));
    ASSERT_TRUE(showInFront(toolkit, a));
    BoxSeen seen;
    g_seen = &seen;
    g_other = b.window();
    g_deadline = GetTickCount64() + 15000;
    g_press = IDOK;
    SetTimer(nullptr, 0, 20, closeBox);

    EXPECT_EQ(toolkit.messageBox("No answer given.\n\nType a number.", "Trevnik", ui::kCriticalStop), ui::kOk);

    ASSERT_TRUE(seen.closed) << "no message box appeared";
    EXPECT_EQ(seen.owner, a.window());
    EXPECT_FALSE(seen.otherEnabled);
    EXPECT_TRUE(IsWindowEnabled(b.window()));
    EXPECT_TRUE(IsWindowEnabled(a.window()));
    EXPECT_EQ(seen.title, "Trevnik");
    EXPECT_NE(seen.text.find("No answer given."), std::string::npos) << seen.text;
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_FALSE(seen.hasCancel);
    EXPECT_FALSE(seen.hasRetry);
}

TEST(Lifetime, realRetryCancelBox_answersWithTheButtonPressed)
{
    Win32Toolkit toolkit;
    auto& a = static_cast<Win32Form&>(toolkit.createForm(oneButton("A", "CmdA"), {}));
    ASSERT_TRUE(showInFront(toolkit, a));
    for (const auto& [button, answer] : {std::pair{IDRETRY, ui::kRetry}, std::pair{IDCANCEL, ui::kCancel}}) {
        BoxSeen seen;
        g_seen = &seen;
        g_other = a.window();
        g_deadline = GetTickCount64() + 15000;
        g_press = button;
        SetTimer(nullptr, 0, 20, closeBox);

        EXPECT_EQ(toolkit.messageBox("Try again?", "Trevnik", ui::kRetryCancel | ui::kExclamation), answer);
        ASSERT_TRUE(seen.closed) << "no message box appeared";
        EXPECT_TRUE(seen.hasRetry);
        EXPECT_TRUE(seen.hasCancel);
        EXPECT_TRUE(seen.hasIcon);
    }
}

TEST(Lifetime, theUsersCloseAsksTheForm_andTheProgramsOwnUnloadDoesNot)
{
    Win32Toolkit toolkit;
    int asked = 0;
    bool allow = false;
    int unloads = 0;
    ui::FormEvents events;
    events.closing = [&] {
        ++asked;
        return allow;
    };
    events.unloaded = [&] { ++unloads; };
    auto& a = static_cast<Win32Form&>(toolkit.createForm(oneButton("A", "CmdA"), std::move(events)));
    const HWND window = a.window();
    ASSERT_TRUE(showInFront(toolkit, a));

    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    toolkit.processPending();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(a.isLoaded());
    EXPECT_EQ(unloads, 0);

    allow = true;
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(unloads, 1);

    ui::FormEvents asking;
    asking.closing = [&] {
        ++asked;
        return false;
    };
    auto& b = static_cast<Win32Form&>(toolkit.createForm(oneButton("B", "CmdB"), std::move(asking)));
    const HWND second = b.window();
    b.unload();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace trevnik::testing
