// The real program, started as its own processes on an X server with a
// window manager, as a child who double-clicks the launcher twice would: a
// later start of a folder's game brings the open one forward, answered, and
// makes no window, a copy elsewhere runs beside it, and neither a killed game
// nor an instructions window left open keeps the next start from playing. Typed into
// with xdotool, watched with xcb; the scores are read from MultData.txt.

#include "Fakes.h"

#include "platform/posix/GameSocket.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

constexpr auto kTimeout = std::chrono::seconds(30);
// A start that waits the guard's wait for the holder's answer out lives at
// least that long, however fast the machine; one that is answered, or finds
// the folder free, is done long before.
constexpr auto kAnsweredWithin = std::chrono::milliseconds(platform::posix::kAnswerWaitMs / 2);

long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
const std::string kTitle = "Zorvels from";

// Polls until the condition holds or the generous timeout has passed.
bool waitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

pid_t spawn(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// The exit code, or -1 when the process was not done in time or did not exit.
int waitExit(pid_t pid)
{
    int status = 0;
    const bool done = waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
    return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool hasProgram(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = spawn(command);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(waitExit(pid), 0) << arguments.front();
}

// What the tests ask the X server: which windows a process has, which one has
// the focus, and which windows were mapped while a start ran.
class XServer {
public:
    XServer() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pid = atom("_NET_WM_PID");
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        m_wmState = atom("WM_STATE");
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        m_wmCheck = atom("_NET_SUPPORTING_WM_CHECK");
    }
    ~XServer() { xcb_disconnect(m_connection); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool connected() const { return m_root != XCB_NONE; }
    bool hasWindowManager() { return !property(m_root, m_wmCheck, XCB_ATOM_WINDOW).empty(); }

    // The process's client windows whose title starts with `title`.
    std::vector<xcb_window_t> windows(pid_t pid, const std::string& title)
    {
        std::vector<xcb_window_t> found;
        collect(m_root, pid, title, 0, found);
        return found;
    }
    xcb_window_t window(pid_t pid, const std::string& title = kTitle)
    {
        const auto all = windows(pid, title);
        return all.size() == 1 ? all.front() : XCB_NONE;
    }

    xcb_window_t focus()
    {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : XCB_NONE;
        std::free(reply);
        return window;
    }

    // ICCCM's IconicState: minimised.
    bool minimised(xcb_window_t window)
    {
        const std::string state = property(window, m_wmState, m_wmState);
        return state.size() >= 4 && static_cast<unsigned char>(state[0]) == 3;
    }

    // What the window manager sends when the title bar's close button is
    // clicked.
    void requestClose(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = m_delete;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    // From now on, notes every window that is mapped and was not there yet:
    // a frame of the window manager's, or a client window without one.
    void watchNewWindows()
    {
        m_known.clear();
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            m_known.insert(children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        drain();
        m_mapped.clear();
    }
    std::vector<xcb_window_t> newWindowsMapped()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        drain();
        return m_mapped;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return a;
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr);
        std::string value;
        if (reply && reply->type == type) {
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
            value.assign(data, std::size_t(xcb_get_property_value_length(reply)));
        }
        std::free(reply);
        return value;
    }

    void collect(xcb_window_t parent, pid_t pid, const std::string& title, int depth, std::vector<xcb_window_t>& found)
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        for (xcb_window_t child : list) {
            const std::string pidValue = property(child, m_pid, XCB_ATOM_CARDINAL);
            std::uint32_t owner = 0;
            if (pidValue.size() == 4)
                std::memcpy(&owner, pidValue.data(), 4);
            if (owner == std::uint32_t(pid) && property(child, m_name, m_utf8).rfind(title, 0) == 0)
                found.push_back(child);
            // Client windows sit inside the window manager's frames.
            if (depth < 2)
                collect(child, pid, title, depth + 1, found);
        }
    }

    void drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!m_known.count(map->window))
                    m_mapped.push_back(map->window);
            }
            std::free(event);
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_pid = XCB_NONE, m_name = XCB_NONE, m_utf8 = XCB_NONE, m_wmState = XCB_NONE;
    xcb_atom_t m_protocols = XCB_NONE, m_delete = XCB_NONE, m_wmCheck = XCB_NONE;
    std::set<xcb_window_t> m_known;
    std::vector<xcb_window_t> m_mapped;
};

// The incorrect answers of a table in a score file; -1 while it cannot be read.
int incorrect(const std::string& folder, int table)
{
    std::istringstream lines(testing::readBytes(folder + "/MultData.txt"));
    std::string line;
    for (int row = 2; std::getline(lines, line); ++row) {
        if (row != table)
            continue;
        // table,correct,incorrect,score
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 3; ++i) {
            if (!std::getline(fields, field, ','))
                return -1;
        }
        return std::atoi(field.c_str());
    }
    return -1;
}

std::vector<fs::path> entries(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class GameGuardProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const bool ready = hasProgram("xdotool") && hasProgram("openbox");
        if (!ready)
            return;
        s_windowManager = spawn({"openbox", "--sm-disable"});
        XServer x;
        if (x.connected())
            waitFor([&] { return x.hasWindowManager(); });
    }
    static void TearDownTestSuite()
    {
        if (s_windowManager > 0) {
            ::kill(s_windowManager, SIGTERM);
            ::waitpid(s_windowManager, nullptr, 0);
            s_windowManager = -1;
        }
    }

    void SetUp() override
    {
        if (!hasProgram("xdotool") || !hasProgram("openbox")) {
            if (std::getenv("CI"))
                FAIL() << "xdotool and openbox are needed (tools/install-deps.sh xdotool openbox)";
            GTEST_SKIP() << "xdotool or openbox is not installed";
        }
        ASSERT_TRUE(x.connected()) << "no X server";
        ASSERT_TRUE(x.hasWindowManager()) << "openbox did not start";
        for (const char* name : {"game", "copy"}) {
            fs::create_directories(scratch.file(name));
            fs::copy_file(TREVNIK_PROGRAM, scratch.file(name) + "/Trevnik");
        }
        fs::create_directory_symlink(game(), scratch.file("link"));
    }

    // The games still open are closed as a player closes them, each of its
    // windows, so that they exit as they should: a sanitizer's checks at
    // exit, leaks among them, run only then, and fail the exit status.
    void TearDown() override
    {
        for (pid_t pid : m_started) {
            for (xcb_window_t window : x.windows(pid, ""))
                x.requestClose(window);
            int status = 0;
            if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
                ADD_FAILURE() << "game " << pid << " still ran after its windows were closed";
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                continue;
            }
            if (!WIFEXITED(status))
                ADD_FAILURE() << "game " << pid << " died of signal " << WTERMSIG(status) << " as its windows closed";
            else
                EXPECT_EQ(WEXITSTATUS(status), 0) << "game " << pid << " once its windows were closed";
        }
    }

    std::string game() const { return scratch.file("game"); }

    pid_t start(const std::string& program)
    {
        const pid_t pid = spawn({program});
        EXPECT_GT(pid, 0) << program;
        if (pid > 0)
            m_started.push_back(pid);
        return pid;
    }

    int waitEnded(pid_t pid)
    {
        const int code = waitExit(pid);
        if (code >= 0)
            std::erase(m_started, pid);
        return code;
    }

    // Starts a game and waits until its main window has the focus.
    xcb_window_t startGame(const std::string& program, pid_t& pid)
    {
        pid = start(program);
        xcb_window_t window = XCB_NONE;
        EXPECT_TRUE(waitFor([&] { return (window = x.window(pid)) != XCB_NONE && x.focus() == window; }))
            << program << " shows no main window with the focus";
        return window;
    }

    // Types a wrong answer into the focused answer box, and waits until the
    // game has saved it.
    void answerWrong(const std::string& folder, int table, int expectedCount)
    {
        xdotool({"type", "999"});
        xdotool({"key", "Return"});
        EXPECT_TRUE(waitFor([&] { return incorrect(folder, table) == expectedCount; }))
            << "incorrect answers of table " << table << ": " << incorrect(folder, table);
    }

    // From the first button in the tab order, the next is "2 times table".
    void chooseTableTwo()
    {
        xdotool({"key", "Tab"});
        xdotool({"key", "Return"});
    }

    static inline pid_t s_windowManager = -1;
    ScratchFolder scratch;
    XServer x;
    std::vector<pid_t> m_started;
};

TEST_F(GameGuardProgramTest, laterStartOfTheFolder_bringsItsGameForwardAndMakesNoWindow)
{
    pid_t first = -1;
    const xcb_window_t mainWindow = startGame(game() + "/Trevnik", first);
    ASSERT_NE(mainWindow, XCB_NONE);
    chooseTableTwo();
    answerWrong(game(), 2, 1);

    // A copy in another folder is another game, and runs beside the first.
    pid_t copy = -1;
    const xcb_window_t copyWindow = startGame(scratch.file("copy") + "/Trevnik", copy);
    ASSERT_NE(copyWindow, XCB_NONE);

    struct Start {
        const char* how;
        std::string program;
        bool minimised;
    };
    const Start starts[] = {
        {"from the same folder", game() + "/Trevnik", false},
        {"through a symbolic link to the folder", scratch.file("link") + "/Trevnik", false},
        {"with '..' in the path, the first minimised", scratch.file("copy") + "/../game/Trevnik", true},
    };
    int expected = 1;
    for (const Start& s : starts) {
        SCOPED_TRACE(s.how);
        if (s.minimised) {
            xdotool({"windowminimize", std::to_string(mainWindow)});
            ASSERT_TRUE(waitFor([&] { return x.minimised(mainWindow); }));
        }
        xdotool({"windowactivate", std::to_string(copyWindow)});
        ASSERT_TRUE(waitFor([&] { return x.focus() == copyWindow; }));

        x.watchNewWindows();
        const auto asked = std::chrono::steady_clock::now();
        const pid_t later = start(s.program);
        ASSERT_EQ(waitEnded(later), 0);
        EXPECT_LT(millisecondsSince(asked), kAnsweredWithin.count()) << "the later start waited out its answer";
        EXPECT_EQ(x.newWindowsMapped(), std::vector<xcb_window_t>{});
        // Forward, restored, with the focus back in the answer box: the next
        // answer typed is the first game's, which counts and saves it.
        EXPECT_TRUE(waitFor([&] { return x.focus() == mainWindow; }));
        EXPECT_FALSE(x.minimised(mainWindow));
        answerWrong(game(), 2, ++expected);
    }
    EXPECT_EQ(incorrect(scratch.file("copy"), 2), 0);
    EXPECT_EQ(x.window(copy), copyWindow) << "the copy's game is still open";
    EXPECT_EQ(entries(game()), (std::vector<fs::path>{"MultData.txt", "Trevnik"}));
}

TEST_F(GameGuardProgramTest, afterTheGameIsKilled_aStartRunsAtOnceWithEveryAnswerAndHoldsTheFolder)
{
    pid_t first = -1;
    ASSERT_NE(startGame(game() + "/Trevnik", first), XCB_NONE);
    chooseTableTwo();
    answerWrong(game(), 2, 1);
    answerWrong(game(), 2, 2);
    ::kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    std::erase(m_started, first);
    EXPECT_EQ(entries(game()), (std::vector<fs::path>{"MultData.txt", "Trevnik"}));

    // Its own window: it read both answers, since its next save keeps them.
    const auto asked = std::chrono::steady_clock::now();
    pid_t next = -1;
    const xcb_window_t mainWindow = startGame(game() + "/Trevnik", next);
    ASSERT_NE(mainWindow, XCB_NONE);
    EXPECT_LT(millisecondsSince(asked), kAnsweredWithin.count())
        << "the start waited the guard's wait out before it played";
    chooseTableTwo();
    answerWrong(game(), 2, 3);
    EXPECT_EQ(entries(game()), (std::vector<fs::path>{"MultData.txt", "Trevnik"}));

    // The folder is the new game's: a later start is answered by it.
    x.watchNewWindows();
    const auto laterAsked = std::chrono::steady_clock::now();
    const pid_t later = start(game() + "/Trevnik");
    ASSERT_EQ(waitEnded(later), 0);
    EXPECT_LT(millisecondsSince(laterAsked), kAnsweredWithin.count()) << "the later start waited out its answer";
    EXPECT_EQ(x.newWindowsMapped(), std::vector<xcb_window_t>{});
    EXPECT_TRUE(waitFor([&] { return x.focus() == mainWindow; }));
}

TEST_F(GameGuardProgramTest, mainWindowClosedWithTheInstructionsOpen_aStartOpensItsOwnMainWindow)
{
    pid_t first = -1;
    const xcb_window_t mainWindow = startGame(game() + "/Trevnik", first);
    ASSERT_NE(mainWindow, XCB_NONE);
    // "Playing instructions", at 4800,120 twips, 3975 by 615.
    xdotool({"mousemove", "--window", std::to_string(mainWindow), "452", "28", "click", "1"});
    ASSERT_TRUE(waitFor([&] { return x.window(first, "Instructions") != XCB_NONE; }));

    x.requestClose(mainWindow);
    ASSERT_TRUE(waitFor([&] { return x.windows(first, kTitle).empty(); }));
    EXPECT_NE(x.window(first, "Instructions"), XCB_NONE);
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0) << "the instructions window keeps the process running";

    pid_t next = -1;
    EXPECT_NE(startGame(game() + "/Trevnik", next), XCB_NONE);
    EXPECT_EQ(::waitpid(next, nullptr, WNOHANG), 0);
}

}  // namespace
}  // namespace trevnik
