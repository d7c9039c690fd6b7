// Starts a program on the X display and measures, from just before its exec,
// when its main window is mapped, when that window first shows anything but
// black (its first frame), and when it shows the expected colour at a known
// pixel. Then reads the program's peak resident memory, closes the window as
// a window manager would, and prints one line:
//
//   map_ms=12.3 frame_ms=45.1 paint_ms=45.6 cpu_ms=30.1 hwm_kb=54321 grabs=2 grab_us=410.2 status=0
//
// cpu_ms is the CPU time the program had used when its painted frame was
// seen, which drifts less than wall time on a busy machine.
//
// The watcher costs the program nothing until it draws: it sleeps in the X
// connection until a window of the expected size is mapped and the server
// reports drawing on the screen (the DAMAGE extension, on the root window,
// which is set up before the program starts), and only then copies the whole
// window through shared memory (MIT-SHM) to look at it. grab_us is the
// mean time of one such copy and look, so that its cost can be judged. The
// screen must be black where the window will be, as a fresh Xvfb's is.
//
// Usage: startup_watch WIDTHxHEIGHT X,Y RRGGBB [--settle-ms N] [--timeout-ms N]
//                      -- PROGRAM [ARG...]
// Defaults: 200 ms of settling before the memory is read, 20 s until it gives
// up. Exit status 1 when no frame was seen.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: startup_watch WIDTHxHEIGHT X,Y RRGGBB [--settle-ms N] [--timeout-ms N] "
                         "-- PROGRAM [ARG...]\n");
    std::exit(2);
}

// A window may vanish between two requests; such errors only mean "not yet".
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

long peakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// CPU time of all the program's threads so far, from the scheduler's own
// nanosecond counters (the first field of each thread's schedstat).
double cpuMilliseconds(pid_t pid)
{
    double total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (stat >> ns)
            total += double(ns) / 1e6;
    }
    return total;
}

// The pixel value that the colour has in the root window's visual.
unsigned long pixelFor(Display* display, unsigned rgb)
{
    XColor colour{};
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return colour.pixel;
}

// A copy of a window's or the screen's pixels in memory shared with the X
// server, so that looking at a whole frame costs one copy in the server.
class Grab {
public:
    Grab(Display* display, Visual* visual, int depth, int width, int height) : m_display(display)
    {
        m_image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &m_segment, unsigned(width),
                                  unsigned(height));
        if (!m_image)
            return;
        m_segment.shmid = shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * std::size_t(height),
                                 IPC_CREAT | 0600);
        if (m_segment.shmid < 0)
            return;
        m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        // Marked for removal at once: the segment goes when both sides detach.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        m_segment.readOnly = False;
        m_attached = m_image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &m_segment);
        XSync(display, False);
    }
    ~Grab()
    {
        if (m_attached) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
        }
        if (m_image) {
            if (m_image->data && m_image->data != reinterpret_cast<char*>(-1))
                shmdt(m_image->data);
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
    }
    Grab(const Grab&) = delete;
    Grab& operator=(const Grab&) = delete;

    bool ok() const { return m_attached; }
    bool take(Drawable drawable) { return XShmGetImage(m_display, drawable, m_image, 0, 0, AllPlanes); }

    bool anyNotBlack() const
    {
        const unsigned long colourBits = m_image->red_mask | m_image->green_mask | m_image->blue_mask;
        if (m_image->bits_per_pixel == 32) {
            const auto mask = std::uint32_t(colourBits);
            for (int y = 0; y < m_image->height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(m_image->data + y * m_image->bytes_per_line);
                for (int x = 0; x < m_image->width; ++x)
                    if (row[x] & mask)
                        return true;
            }
            return false;
        }
        for (int y = 0; y < m_image->height; ++y)
            for (int x = 0; x < m_image->width; ++x)
                if (XGetPixel(m_image, x, y) & colourBits)
                    return true;
        return false;
    }
    unsigned long pixel(int x, int y) const { return XGetPixel(m_image, x, y); }

private:
    Display* m_display;
    XShmSegmentInfo m_segment{};
    XImage* m_image = nullptr;
    bool m_attached = false;
};

// Asks the window to close, as a window manager's close button does.
void requestClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Waits for the child to end, killing it after `grace`; returns its status.
int reap(pid_t pid, std::chrono::milliseconds grace)
{
    const auto deadline = Clock::now() + grace;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 6)
        usage();
    int width = 0, height = 0, probeX = 0, probeY = 0;
    unsigned rgb = 0;
    if (std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || std::sscanf(argv[2], "%d,%d", &probeX, &probeY) != 2 ||
        std::sscanf(argv[3], "%x", &rgb) != 1 || width <= 0 || height <= 0 || probeX < 0 || probeX >= width ||
        probeY < 0 || probeY >= height)
        usage();
    int settleMs = 200;
    int timeoutMs = 20000;
    int first = 4;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (first + 1 >= argc)
            usage();
        if (std::strcmp(argv[first], "--settle-ms") == 0)
            settleMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--timeout-ms") == 0)
            timeoutMs = std::atoi(argv[++first]);
        else
            usage();
    }
    if (first + 1 >= argc)
        usage();
    char** command = argv + first + 1;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    int damageEvent = 0, damageError = 0;
    if (!XShmQueryExtension(display) || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_watch: the X server lacks MIT-SHM or DAMAGE\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    // Without a window manager every top-level window is a child of the root,
    // so its mapping is reported here, and drawing in it damages the root.
    XSelectInput(display, root, SubstructureNotifyMask);
    XDamageCreate(display, root, XDamageReportNonEmpty);
    const unsigned long expected = pixelFor(display, rgb);
    {
        // A window that has not drawn yet shows what the screen held there.
        Grab screenGrab(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        DisplayWidth(display, screen), DisplayHeight(display, screen));
        if (!screenGrab.ok() || !screenGrab.take(root)) {
            std::fprintf(stderr, "startup_watch: cannot copy the screen through shared memory\n");
            return 2;
        }
        if (screenGrab.anyNotBlack()) {
            std::fprintf(stderr, "startup_watch: the screen is not black; is another window open?\n");
            return 2;
        }
    }
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("startup_watch: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(command[0], command);
        std::perror("startup_watch: exec");
        _exit(127);
    }

    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    Window window = 0;
    std::optional<Grab> grab;
    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> framed;
    std::optional<Clock::time_point> painted;
    int grabs = 0;
    Clock::duration grabbing{};
    double cpuMs = 0;
    int exitStatus = 0;
    bool exited = false;

    while (!painted && Clock::now() < deadline) {
        while (!painted && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !window) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width == width &&
                    attributes.height == height) {
                    mapped = Clock::now();
                    window = event.xmap.window;
                    grab.emplace(display, attributes.visual, attributes.depth, width, height);
                    if (!grab->ok()) {
                        std::fprintf(stderr, "startup_watch: cannot copy the window through shared memory\n");
                        kill(pid, SIGKILL);
                        waitpid(pid, nullptr, 0);
                        return 2;
                    }
                }
            } else if (event.type == damageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XDamageSubtract(display, damage.damage, None, None);
                if (!window)
                    continue;
                const Clock::time_point before = Clock::now();
                const bool taken = grab->take(window);
                const bool drawn = taken && grab->anyNotBlack();
                const bool backColour = drawn && grab->pixel(probeX, probeY) == expected;
                const Clock::time_point after = Clock::now();
                ++grabs;
                grabbing += after - before;
                // The frame was there when the server reported it; the copy
                // only confirms what it shows.
                if (drawn && !framed)
                    framed = before;
                if (backColour) {
                    painted = before;
                    cpuMs = cpuMilliseconds(pid);
                }
            }
        }
        if (painted)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Sleep until the X server says something, waking now and then to
        // see whether the child died.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const timespec wait{0, 5'000'000L};
        ppoll(&connection, 1, &wait, nullptr);
    }

    long hwmKb = -1;
    if (!exited) {
        if (painted) {
            // Let the program finish what it does right after its first frame,
            // so that its peak memory is that of a running program.
            usleep(useconds_t(settleMs) * 1000);
            hwmKb = peakResidentKb(pid);
            requestClose(display, window);
            exitStatus = reap(pid, std::chrono::milliseconds(5000));
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            exitStatus = -1;
        }
    }
    grab.reset();
    XCloseDisplay(display);

    if (!painted) {
        std::fprintf(stderr, "startup_watch: %s\n",
                     exited   ? "the program ended before its window was painted"
                     : framed ? "the window was drawn but never showed the expected colour"
                     : mapped ? "the window was mapped but never drawn"
                              : "no window of the expected size was mapped");
        return 1;
    }
    std::printf("map_ms=%.3f frame_ms=%.3f paint_ms=%.3f cpu_ms=%.3f hwm_kb=%ld grabs=%d grab_us=%.1f status=%d\n",
                millisecondsBetween(start, *mapped), millisecondsBetween(start, *framed),
                millisecondsBetween(start, *painted), cpuMs, hwmKb, grabs,
                grabs ? std::chrono::duration<double, std::micro>(grabbing).count() / grabs : 0.0, exitStatus);
    return 0;
}
