// Trevnik.exe as a screen reader meets it: an accessibility client in a
// process of its own, told of focus moves and live regions by out-of-context
// WinEvents, reading each object's name and role through oleacc as its event
// arrives, as Narrator and NVDA do.

#include "TrevnikProcess.h"

#include "tests/Fakes.h"
#include "screens/MainWindow.h"

#include <oleacc.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using testing::TrevnikProcess;

// What a screen reader reads of an object.
struct Spoken {
    std::string name;
    long role = 0;
};

std::string hresultText(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

std::string roleName(long role)
{
    wchar_t text[128];
    const UINT length = GetRoleTextW(DWORD(role), text, UINT(std::size(text)));
    return std::to_string(role) + " (" + testing::utf8FromWide(std::wstring(text, length)) + ")";
}

Spoken spokenOf(IAccessible& object, VARIANT child)
{
    Spoken spoken;
    BSTR name = nullptr;
    if (object.get_accName(child, &name) == S_OK && name)
        spoken.name = testing::utf8FromWide(std::wstring(name, SysStringLen(name)));
    SysFreeString(name);
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(object.get_accRole(child, &role)) && role.vt == VT_I4)
        spoken.role = role.lVal;
    VariantClear(&role);
    return spoken;
}

// A failure to reach the object reads as its name, so that a check of the
// name says what went wrong.
Spoken spokenOfEvent(HWND window, LONG objectId, LONG childId)
{
    IAccessible* object = nullptr;
    VARIANT child;
    VariantInit(&child);
    const HRESULT found = AccessibleObjectFromEvent(window, DWORD(objectId), DWORD(childId), &object, &child);
    if (FAILED(found) || !object)
        return {"(AccessibleObjectFromEvent: " + hresultText(found) + ")", 0};
    const Spoken spoken = spokenOf(*object, child);
    object->Release();
    VariantClear(&child);
    return spoken;
}

Spoken spokenOfWindow(HWND window)
{
    void* found = nullptr;
    // Not IID_IAccessible: mingw-w64's liboleacc.a defines that name too, as
    // an import stub, and the linker may take the stub's bytes for the GUID.
    const HRESULT result = AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible), &found);
    if (FAILED(result) || !found)
        return {"(AccessibleObjectFromWindow: " + hresultText(result) + ")", 0};
    auto* object = static_cast<IAccessible*>(found);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const Spoken spoken = spokenOf(*object, self);
    object->Release();
    return spoken;
}

// One event heard: which, from which window, and what its object said when
// the event arrived.
struct Heard {
    DWORD event = 0;
    HWND window = nullptr;
    Spoken object;
};

// The WinEvents of one process, out of context: the system queues them to
// the thread that set the hooks, which receives them, in the order they were
// raised, only while it pumps messages.
class Listener {
public:
    Listener(DWORD processId, std::initializer_list<DWORD> events)
    {
        if (s_listener)
            throw std::logic_error("one listener at a time");
        for (const DWORD event : events) {
            const HWINEVENTHOOK hook =
                SetWinEventHook(event, event, nullptr, onEvent, processId, 0, WINEVENT_OUTOFCONTEXT);
            if (!hook) {
                unhook();
                throw std::runtime_error("SetWinEventHook: error " + std::to_string(GetLastError()));
            }
            m_hooks.push_back(hook);
        }
        s_listener = this;
    }
    ~Listener()
    {
        unhook();
        s_listener = nullptr;
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Pumps messages until `done` holds; false when kPatience passed first.
    bool waitFor(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
        for (;;) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
    }

    std::size_t size() const { return m_heard.size(); }

    bool heardFocusOn(HWND window, std::size_t since = 0) const
    {
        for (const Heard& h : heard(EVENT_OBJECT_FOCUS, since))
            if (h.window == window)
                return true;
        return false;
    }

    // The events of one kind heard from the `since`th event on.
    std::vector<Heard> heard(DWORD event, std::size_t since = 0) const
    {
        std::vector<Heard> found;
        for (std::size_t i = since; i < m_heard.size(); ++i)
            if (m_heard[i].event == event)
                found.push_back(m_heard[i]);
        return found;
    }

private:
    static void CALLBACK onEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD)
    {
        if (!s_listener)
            return;
        // Reading the object sends the program messages, and while this
        // thread waits for their answers the next event may be delivered:
        // each event takes its place in the list before it is read.
        const std::size_t at = s_listener->m_heard.size();
        s_listener->m_heard.push_back({event, window, {}});
        s_listener->m_heard[at].object = spokenOfEvent(window, objectId, childId);
    }

    void unhook()
    {
        for (const HWINEVENTHOOK hook : m_hooks)
            UnhookWinEvent(hook);
        m_hooks.clear();
    }

    static inline Listener* s_listener = nullptr;
    std::vector<HWINEVENTHOOK> m_hooks;
    std::vector<Heard> m_heard;
};

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing::haveDisplay());
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        comReady = true;
        const std::string folder = testing::installTrevnik(scratch.path().string(), "Kid's 100% games");
        exe = folder + "\\Trevnik.exe";
    }

    void TearDown() override
    {
        if (comReady)
            CoUninitialize();
    }

    // The name of the main window's control that is this window.
    std::string nameOf(TrevnikProcess& program, HWND window)
    {
        for (const std::string& name : testing::frmAppNames())
            if (program.control(name) == window)
                return name;
        return "a window of no control";
    }

    testing::ScratchFolder scratch;
    std::string exe;
    bool comReady = false;
};

TEST_F(AccessibilityTest, tablePressesAndAnswers_areSpokenByTheFocusAndTheFeedbacksLiveRegionInTurn)
{
    // Hooked before the program runs its first instruction, so that an
    // announcement at start-up would be heard too.
    std::unique_ptr<Listener> listener;
    TrevnikProcess program(exe, scratch.path().string(), [&](DWORD processId) {
        listener = std::make_unique<Listener>(
            processId, std::initializer_list<DWORD>{EVENT_OBJECT_FOCUS, EVENT_OBJECT_LIVEREGIONCHANGED});
    });
    const HWND mainWindow = program.mainWindow();
    ASSERT_TRUE(program.waitForFocusOn("CmdSubmit"));
    // Else no announcement at start-up could have been heard either.
    const HWND submit = program.control("CmdSubmit");
    ASSERT_TRUE(listener->waitFor([&] { return listener->heardFocusOn(submit); }))
        << "the start-up's own focus event was not heard";
    const HWND answerBox = program.control("TxtAnswer");
    const HWND feedback = program.control("LblFeedback");
    testing::bringToFront(mainWindow);

    testing::Scores scores;
    std::vector<std::string> announced;

    // The focus events of a table press end on the answer box and pass no
    // control but the pressed button on the way; the box is named by the
    // question, said in words. Returns the product asked for, 0 for none.
    const auto hearQuestion = [&](std::size_t since, int table) {
        const HWND button = program.control("Cmd" + std::to_string(table));
        if (!listener->waitFor([&] { return listener->heardFocusOn(answerBox, since); })) {
            ADD_FAILURE() << "no focus event on the answer box; the focus is on " << program.focusName();
            return 0;
        }
        Spoken question;
        for (const Heard& h : listener->heard(EVENT_OBJECT_FOCUS, since)) {
            if (h.window == answerBox) {
                question = h.object;
                break;
            }
            EXPECT_EQ(h.window, button) << "the focus passed " << nameOf(program, h.window) << ", said as '"
                                        << h.object.name << "'";
        }
        EXPECT_EQ(question.role, ROLE_SYSTEM_TEXT) << roleName(question.role);
        int multiplier = 0;
        int shownTable = 0;
        if (!testing::parseQuestion(question.name, multiplier, shownTable)) {
            ADD_FAILURE() << "the answer box is said as '" << question.name << "'";
            return 0;
        }
        EXPECT_EQ(shownTable, table) << question.name;
        EXPECT_GE(multiplier, 1) << question.name;
        EXPECT_LE(multiplier, 11) << question.name;
        return multiplier * table;
    };

    // Submits by Enter what the answer box holds and hears the one
    // announcement it makes.
    const auto hearVerdict = [&](int table, bool right) {
        const std::size_t before = listener->heard(EVENT_OBJECT_LIVEREGIONCHANGED).size();
        testing::pressKey(VK_RETURN);
        scores.count(table, right);
        announced.push_back(testing::spokenVerdict(right, table, scores));
        const bool heard =
            listener->waitFor([&] { return listener->heard(EVENT_OBJECT_LIVEREGIONCHANGED).size() > before; });
        ASSERT_TRUE(heard) << "nothing announced for '" << announced.back() << "'";
        const Heard live = listener->heard(EVENT_OBJECT_LIVEREGIONCHANGED)[before];
        EXPECT_EQ(live.window, feedback) << "announced by " << nameOf(program, live.window);
        EXPECT_EQ(live.object.name, announced.back());
    };

    const auto typeAnswer = [&](int answer) {
        const std::string typed = std::to_string(answer);
        testing::typeText(typed);
        EXPECT_TRUE(testing::waitUntil([&] { return program.text("TxtAnswer") == typed; }))
            << "the answer box shows '" << program.text("TxtAnswer") << "', not '" << typed << "'";
    };

    // The 2 times table by Space, one Tab from the first focus.
    testing::pressKey(VK_TAB);
    ASSERT_TRUE(program.waitForFocusOn("Cmd2"));
    const HWND cmd2 = program.control("Cmd2");
    ASSERT_TRUE(listener->waitFor([&] { return listener->heardFocusOn(cmd2); })) << "no focus event for the Tab";
    std::size_t since = listener->size();
    testing::pressKey(VK_SPACE);
    const int product2 = hearQuestion(since, 2);
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(listener->heard(EVENT_OBJECT_LIVEREGIONCHANGED).empty())
        << "announced before any answer: '" << listener->heard(EVENT_OBJECT_LIVEREGIONCHANGED).front().object.name
        << "'";
    // Right: the question said is the one the program judges by.
    typeAnswer(product2);
    hearVerdict(2, true);
    ASSERT_FALSE(HasFailure());

    // The 7 times table by a click, answered wrong twice, the question
    // unchanged the second time.
    since = listener->size();
    testing::clickOn(program.control("Cmd7"));
    const int product7 = hearQuestion(since, 7);
    ASSERT_FALSE(HasFailure());
    typeAnswer(product7 + 1);
    hearVerdict(7, false);
    hearVerdict(7, false);
    ASSERT_FALSE(HasFailure());

    // Everything raised before a later focus move has been heard once its
    // event is: one announcement per answer, in turn, and none for the
    // presses or the start.
    since = listener->size();
    testing::pressKey(VK_TAB);
    const HWND cmdInst = program.control("CmdInst");
    ASSERT_TRUE(listener->waitFor([&] { return listener->heardFocusOn(cmdInst, since); }))
        << "no focus event for the Tab off the answer box";
    std::vector<std::string> heard;
    for (const Heard& h : listener->heard(EVENT_OBJECT_LIVEREGIONCHANGED))
        heard.push_back(h.object.name);
    EXPECT_EQ(heard, announced);
}

// The lines the fake openers of tests/windows have written to their log so
// far; a last line still being written is left out.
std::vector<std::string> openerLines(const std::string& log)
{
    std::vector<std::string> lines;
    if (!testing::fileExists(log))
        return lines;
    const std::string text = testing::readFileBytes(log);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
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

// Each picture is named after what its own click hands the shell, so that
// two pictures' sites swapped are heard as wrong. Wine passes a web address
// to the host's browser named in its settings: the fake xdg-open that CMake
// puts first on PATH appends it to the host file $TREVNIK_OPENER_LOG.
TEST_F(AccessibilityTest, sponsorPictures_areNamedAfterTheSiteTheirOwnClickOpens)
{
    if (!testing::runsOnWine())
        GTEST_SKIP() << "on Windows the clicks would open the real browser";
    const char* hostLog = std::getenv("TREVNIK_OPENER_LOG");
    ASSERT_NE(hostLog, nullptr) << "the test's CMake file names the openers' log";
    const std::string log = testing::windowsPathOf(hostLog);
    ASSERT_FALSE(log.empty()) << hostLog;
    DeleteFileW(testing::wideFromUtf8(log).c_str());
    // Another test may have named a browser that is not there.
    HKEY settings = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &settings, nullptr),
              ERROR_SUCCESS);
    const wchar_t browser[] = L"xdg-open";
    const LSTATUS set =
        RegSetValueExW(settings, L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(browser), sizeof browser);
    RegCloseKey(settings);
    ASSERT_EQ(set, ERROR_SUCCESS);

    TrevnikProcess program(exe, scratch.path().string());
    program.mainWindow();
    std::size_t opened = 0;
    for (const char* name : {"MobPic", "AmazonPic", "WorksPic"}) {
        SCOPED_TRACE(name);
        const HWND picture = program.control(name);
        testing::clickOn(picture);
        std::vector<std::string> lines;
        ASSERT_TRUE(testing::waitUntil([&] {
            lines = openerLines(log);
            return lines.size() > opened;
        })) << "no address reached the browser: is tests/windows/fake-openers first on PATH?";
        ASSERT_EQ(lines.size(), opened + 1) << "one click opened more than one address";
        const std::string line = lines[opened++];
        const std::string prefix = "xdg-open\t";
        ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
        const std::string address = line.substr(prefix.size());
        const std::string site = siteOf(address);
        ASSERT_FALSE(site.empty()) << address;
        EXPECT_EQ(spokenOfWindow(picture).name, "Sponsor's picture, opens " + site) << "its click opens " << address;
    }
}

// The sponsor pictures' specs in the main window's layout.
std::vector<ui::ControlSpec> sponsorPictures()
{
    std::vector<ui::ControlSpec> pictures;
    for (const ui::ControlSpec& c : screens::mainWindowLayout().controls)
        if (c.name == "MobPic" || c.name == "AmazonPic" || c.name == "WorksPic")
            pictures.push_back(c);
    return pictures;
}

TEST_F(AccessibilityTest, sponsorPictures_areNamedAsTheLayoutNamesThem_byStaticWindows)
{
    TrevnikProcess program(exe, scratch.path().string());
    program.mainWindow();
    const std::vector<ui::ControlSpec> pictures = sponsorPictures();
    ASSERT_EQ(pictures.size(), 3u);
    for (const ui::ControlSpec& spec : pictures) {
        SCOPED_TRACE(spec.name);
        // An empty name would match a picture that says nothing.
        ASSERT_FALSE(spec.accessible.name.empty());
        const HWND picture = program.control(spec.name);
        EXPECT_EQ(spokenOfWindow(picture).name, spec.accessible.name);
        // What Windows' oleacc gives the role of static text or a graphic,
        // and the toolkit annotates with no role of its own (its tests).
        EXPECT_EQ(testing::className(picture), "Static");
    }
}

TEST_F(AccessibilityTest, sponsorPictures_haveAGraphicOrStaticTextRole)
{
    if (testing::runsOnWine())
        GTEST_SKIP() << "Wine 8's oleacc knows no Static window: every window but an edit has its client "
                        "object's role, ROLE_SYSTEM_CLIENT; sponsorPictures_areNamedAsTheLayoutNamesThem_byStaticWindows "
                        "shows the class that Windows' oleacc reads the role from";
    TrevnikProcess program(exe, scratch.path().string());
    program.mainWindow();
    for (const ui::ControlSpec& spec : sponsorPictures()) {
        SCOPED_TRACE(spec.name);
        const long role = spokenOfWindow(program.control(spec.name)).role;
        EXPECT_TRUE(role == ROLE_SYSTEM_GRAPHIC || role == ROLE_SYSTEM_STATICTEXT) << roleName(role);
    }
}

}  // namespace
}  // namespace trevnik
