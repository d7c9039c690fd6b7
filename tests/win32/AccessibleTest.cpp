// What the Win32 toolkit tells screen readers: the names that oleacc reads
// from the controls' windows, and the annotations and live-region events
// that a recording annotator sees, since Wine makes no annotations itself.

#include "platform/win32/WideText.h"
#include "ui/win32/Win32Accessibility.h"
#include "tests/win32/ToolkitTesting.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevnik::testing {
namespace {

using ui::ControlKind;

// One call on the annotator. Tests compare whole lists of these, so the kind of call, its window,
// its role, the window's text and the order of calls must all match.
struct Note {
    std::string what;  // "role", "live" or "changed"
    HWND window;
    long role = 0;
    std::string text;  // the window's text when the note was made
    friend bool operator==(const Note& a, const Note& b)
    {
        return a.what == b.what && a.window == b.window && a.role == b.role && a.text == b.text;
    }
};

// GoogleTest finds this through the argument's namespace, and a failed comparison then prints
// readable notes instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Note& n)
{
    return out << n.what << " " << n.window << " role " << n.role << " '" << n.text << "'";
}

// Stands in for the real annotations and writes each call into the caller's vector. It reads the
// window's text at the moment of the call, which shows whether the text was already in place when
// the event was raised. It holds only a reference, so the vector must outlive it.
class RecordingAnnotator : public ui::win32::Annotator {
public:
    explicit RecordingAnnotator(std::vector<Note>& notes) : m_notes(notes) {}
    void setRole(HWND window, long role) override { m_notes.push_back({"role", window, role, windowText(window)}); }
    void setLiveRegion(HWND window) override { m_notes.push_back({"live", window, 0, windowText(window)}); }
    void liveRegionChanged(HWND window) override { m_notes.push_back({"changed", window, 0, windowText(window)}); }

private:
    std::vector<Note>& m_notes;
};

ui::FormLayout quizLayout(bool readAloud)
{
    ui::FormLayout f;
    f.name = "Quiz";
    f.title = "Quiz";
    f.clientWidth = 6000;
    f.clientHeight = 3000;
    f.back = ui::Colour{0x00C0FFFF};
    f.readAloudOnOpen = readAloud;
    ui::ControlSpec submit = controlSpec(ControlKind::Button, "CmdGo", "Go", {120, 120, 1200, 400}, 0);
    ui::ControlSpec question = controlSpec(ControlKind::Label, "LblSum", "", {120, 700, 3000, 400});
    // Gives the label two texts: the caption keeps "4 * 7" while its window says "4 times 7".
    question.accessible.spoken = {{"*", "times"}};
    ui::ControlSpec box = controlSpec(ControlKind::TextBox, "TxtSum", "", {120, 1200, 1200, 400}, 1);
    box.accessible.labelledBy = "LblSum";
    ui::ControlSpec status = controlSpec(ControlKind::Label, "LblSays", "", {1500, 1200, 3000, 400});
    status.accessible.status = true;
    ui::ControlSpec link = controlSpec(ControlKind::Label, "LblLink", "www.example.com", {120, 1800, 2000, 300});
    link.accessible.link = true;
    ui::ControlSpec picture = controlSpec(ControlKind::Picture, "Pic", "", {3000, 1800, 1800, 900});
    picture.picture = "mob.jpg";
    picture.accessible.name = "Sponsor's picture, opens www.example.com";
    // The box's label comes first in its own reading, not in the layout.
    f.controls = {submit, box, status, link, picture, question};
    return f;
}

class AccessibleTest : public ::testing::Test {
protected:
    // SUCCEEDED also accepts S_FALSE, which means that COM was already initialised on this thread;
    // that call too needs its CoUninitialize.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    void open(bool readAloud = false)
    {
        // Set before the form is created, so that a note made during creation or showing is
        // recorded too.
        toolkit.setAnnotator(std::make_unique<RecordingAnnotator>(notes));
        layout = quizLayout(readAloud);
        form = &static_cast<Win32Form&>(toolkit.createForm(layout, {}));
        ASSERT_TRUE(showInFront(toolkit, *form));
        toolkit.processPending();
    }

    // The control's name and role as oleacc reads them, in this process.
    std::pair<std::string, long> accessibleOf(HWND window)
    {
        IAccessible* object = nullptr;
        EXPECT_EQ(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object)),
                  S_OK);
        if (!object)
            return {};
        // CHILDID_SELF asks for the name and role of the object itself, not of one of its
        // children.
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        object->get_accName(self, &name);
        VARIANT role{};
        object->get_accRole(self, &role);
        // The name stays valid after the release, because the caller owns the BSTR and frees it
        // below.
        object->Release();
        // An object without a name leaves the pointer null, which becomes an empty string here and
        // which SysFreeString accepts.
        std::string text = name ? platform::win32::utf8Text(name) : std::string();
        SysFreeString(name);
        // A role may also come as a string in the VARIANT; -1 stands for whatever is not a number.
        return {text, role.vt == VT_I4 ? role.lVal : -1};
    }

    // Declared before the toolkit and therefore destroyed after it, since the recording annotator
    // handed to the toolkit refers to this vector.
    std::vector<Note> notes;
    Win32Toolkit toolkit;
    ui::FormLayout layout;
    Win32Form* form = nullptr;
};

TEST_F(AccessibleTest, labelNamesItsTextBoxInWords_andPicturesByTheirNames)
{
    open();
    form->control("LblSum").setText("What is 4 * 7");
    EXPECT_EQ(form->control("LblSum").text(), "What is 4 * 7");
    EXPECT_EQ(windowText(form->widget("LblSum")), "What is 4 times 7");
    // The label must be the window just before the box, as oleacc names an edit box after the
    // label that precedes it. The layout lists the label last, so its own order would not give
    // this.
    EXPECT_EQ(GetWindow(form->widget("TxtSum"), GW_HWNDPREV), form->widget("LblSum"));

    const auto [boxName, boxRole] = accessibleOf(form->widget("TxtSum"));
    EXPECT_EQ(boxName, "What is 4 times 7");
    EXPECT_EQ(boxRole, ROLE_SYSTEM_TEXT);
    const auto [pictureName, pictureRole] = accessibleOf(form->widget("Pic"));
    EXPECT_EQ(pictureName, "Sponsor's picture, opens www.example.com");
    EXPECT_EQ(windowText(form->widget("Pic")), "Sponsor's picture, opens www.example.com");
}

TEST_F(AccessibleTest, nothingIsAnnotatedUntilAScreenReaderAsks_thenEachOnce)
{
    open(true);
    form->control("LblSays").setText("Right!");
    EXPECT_EQ(notes, std::vector<Note>{}) << "at start-up, or for a caption set";

    // The message by which a screen reader's query reaches a window. The second one must add no
    // notes to those of the first.
    SendMessageW(form->window(), WM_GETOBJECT, 0, LPARAM(OBJID_CLIENT));
    SendMessageW(form->window(), WM_GETOBJECT, 0, LPARAM(OBJID_CLIENT));
    // The controls come in layout order, the status label before the link, and the form itself
    // last.
    const std::vector<Note> expected{
        {"live", form->widget("LblSays"), 0, "Right!"},
        {"role", form->widget("LblLink"), ROLE_SYSTEM_LINK, "www.example.com"},
        {"role", form->window(), ROLE_SYSTEM_DIALOG, "Quiz"},
    };
    EXPECT_EQ(notes, expected);
}

TEST_F(AccessibleTest, everyAnnouncementChangesTheLiveRegion_andLeavesTheCaptionOnScreen)
{
    open();
    ui::Control& says = form->control("LblSays");
    says.setText("Right!");
    const Capture before = captureOwnWindow(form->window());

    says.announce("Right! Score: 1.");
    const HWND region = form->widget("LblSays");
    // Nothing has asked for the window yet: no annotation.
    EXPECT_EQ(notes, (std::vector<Note>{{"changed", region, 0, "Right! Score: 1."}}));
    SendMessageW(form->window(), WM_GETOBJECT, 0, LPARAM(OBJID_CLIENT));
    // The same words again must raise a second event, although the window's text does not change.
    says.announce("Right! Score: 1.");
    const std::vector<Note> expected{
        {"changed", region, 0, "Right! Score: 1."},
        {"live", region, 0, "Right! Score: 1."},
        {"role", form->widget("LblLink"), ROLE_SYSTEM_LINK, "www.example.com"},
        {"changed", region, 0, "Right! Score: 1."},
    };
    EXPECT_EQ(notes, expected);
    // The announcement replaces only the window's text, which oleacc reads; text() still gives the
    // caption.
    EXPECT_EQ(says.text(), "Right!");
    EXPECT_EQ(accessibleOf(region).first, "Right! Score: 1.");

    // Without a forced repaint the old pixels could remain, and the comparison would pass even if
    // the label now painted the announcement.
    RedrawWindow(form->window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Capture after = captureOwnWindow(form->window());
    EXPECT_TRUE(before.pixels == after.pixels) << "the announcement changed what the label shows";

    // Only a status message speaks.
    notes.clear();
    // This label is not marked as a status, so its window keeps the caption and no event is
    // raised.
    form->control("LblLink").announce("Something else");
    EXPECT_EQ(windowText(form->widget("LblLink")), "www.example.com");
    EXPECT_EQ(notes, std::vector<Note>{});
    // A new caption is what it reads again, without a word.
    says.setText("");
    // The empty caption has replaced the announced text in the window, and setText raises no event
    // of its own.
    EXPECT_EQ(windowText(region), "");
    EXPECT_EQ(notes, std::vector<Note>{});
}

}  // namespace
}  // namespace trevnik::testing
