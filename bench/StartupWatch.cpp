// Starts a program on the X display and measures, from just before its exec,
// when its main window is mapped, when that window first shows anything but
// black (its first frame), when it shows the expected colour at a known
// pixel, and when it last changed before it settled (its first complete
// frame). Then reads the program's peak resident memory, closes the window as
// a window manager would, and prints one line:
//
//   map_ms=12.3 frame_ms=45.1 paint_ms=45.6 complete_ms=45.6 cpu_ms=30.1 hwm_kb=54321 grabs=2 grab_us=410.2 status=0
//
// The settling time runs from the expected colour; complete_ms is the last
// change before it ran out. cpu_ms is the CPU time the program had used when
// the expected colour was seen, which drifts less than wall time on a busy
// machine.
//
// The watcher costs the program nothing until it draws: it sleeps in the X
// connection until a window of the expected size is mapped and the server
// reports drawing on the screen (the DAMAGE extension, on the root window,
// which is set up before the program starts). Each report names the area
// drawn, and only that area is copied, through memory shared with the server
// (MIT-SHM), into the watcher's own copy of the window, which starts black:
// the screen must be black where the window will be, as a fresh Xvfb's is.
// grabs is the number of copies (reports waiting together make one), grab_us
// the mean time of one copy and look.
//
// Usage: startup_watch WIDTHxHEIGHT X,Y RRGGBB [--settle-ms N] [--timeout-ms N]
//                      -- PROGRAM [ARG...]
// Defaults: 200 ms of settling after the back colour before the memory is
// read, 20 s until it gives up. Exit status 1 when no frame was seen.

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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

// A drawable's pixels as the watcher last saw them, starting all black. Kept
// up to date one damaged rectangle at a time, copied through memory shared
// with the X server, so that following a window that draws piece by piece
// costs copies of the pieces only.
class Copy {
public:
    Copy(Display* display, Drawable drawable, Visual* visual, int depth, int width, int height)
        : m_display(display), m_drawable(drawable), m_visual(visual), m_depth(unsigned(depth)), m_width(width),
          m_height(height)
    {
        m_whole = XShmCreateImage(display, visual, m_depth, ZPixmap, nullptr, &m_segment, unsigned(width),
                                  unsigned(height));
        if (!m_whole || m_whole->bits_per_pixel % 8 != 0)
            return;
        m_segment.shmid = shmget(IPC_PRIVATE, bytes(), IPC_CREAT | 0600);
        if (m_segment.shmid < 0)
            return;
        m_segment.shmaddr = m_whole->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        // Marked for removal at once: the segment goes when both sides detach.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        m_segment.readOnly = False;
        m_attached = m_whole->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &m_segment);
        XSync(display, False);
        m_pixels.assign(bytes(), 0);
        m_colourBits = m_whole->red_mask | m_whole->green_mask | m_whole->blue_mask;
    }
    ~Copy()
    {
        if (m_attached) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
        }
        if (m_whole) {
            if (m_whole->data && m_whole->data != reinterpret_cast<char*>(-1))
                shmdt(m_whole->data);
            m_whole->data = nullptr;
            XDestroyImage(m_whole);
        }
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    bool ok() const { return m_attached; }

    struct Refresh {
        bool drawn = false;    // the rectangle holds a pixel that is not black
        bool changed = false;  // and differs from what was seen there before
    };
    // Copies the rectangle again (in the drawable's coordinates; clipped).
    Refresh refresh(int x, int y, int width, int height)
    {
        const int left = std::max(x, 0), top = std::max(y, 0);
        const int right = std::min(x + width, m_width), bottom = std::min(y + height, m_height);
        Refresh result;
        if (right <= left || bottom <= top)
            return result;
        // A header over the start of the shared segment, as large as the
        // rectangle, so that the server copies just that.
        XImage* part = XShmCreateImage(m_display, m_visual, m_depth, ZPixmap, m_segment.shmaddr, &m_segment,
                                       unsigned(right - left), unsigned(bottom - top));
        if (!part)
            return result;
        if (XShmGetImage(m_display, m_drawable, part, left, top, AllPlanes)) {
            const std::size_t pixelBytes = std::size_t(m_whole->bits_per_pixel / 8);
            const std::size_t rowBytes = std::size_t(right - left) * pixelBytes;
            for (int row = 0; row < bottom - top; ++row) {
                const char* seen = part->data + std::size_t(row) * std::size_t(part->bytes_per_line);
                char* kept = m_pixels.data() + std::size_t(top + row) * std::size_t(m_whole->bytes_per_line) +
                             std::size_t(left) * pixelBytes;
                if (!result.drawn)
                    result.drawn = anyNotBlack(part, row);
                if (std::memcmp(kept, seen, rowBytes) != 0) {
                    std::memcpy(kept, seen, rowBytes);
                    result.changed = true;
                }
            }
        }
        part->data = nullptr;  // the segment's, not the header's
        XDestroyImage(part);
        return result;
    }

    bool anyNotBlack(XImage* image, int row) const
    {
        if (image->bits_per_pixel == 32) {
            const auto mask = std::uint32_t(m_colourBits);
            const auto* pixels =
                reinterpret_cast<const std::uint32_t*>(image->data + std::size_t(row) * std::size_t(image->bytes_per_line));
            return std::any_of(pixels, pixels + image->width, [mask](std::uint32_t p) { return (p & mask) != 0; });
        }
        for (int column = 0; column < image->width; ++column) {
            if (XGetPixel(image, column, row) & m_colourBits)
                return true;
        }
        return false;
    }

    unsigned long pixel(int x, int y) const
    {
        XImage view = *m_whole;
        view.data = const_cast<char*>(m_pixels.data());
        return XGetPixel(&view, x, y);
    }

private:
    std::size_t bytes() const { return std::size_t(m_whole->bytes_per_line) * std::size_t(m_height); }

    Display* m_display;
    Drawable m_drawable;
    Visual* m_visual;
    unsigned m_depth;
    int m_width;
    int m_height;
    XShmSegmentInfo m_segment{};
    XImage* m_whole = nullptr;  // describes the whole drawable's layout
    bool m_attached = false;
    std::vector<char> m_pixels;
    unsigned long m_colourBits = 0;
};

XRectangle boundingBox(const XRectangle& a, const XRectangle& b)
{
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return XRectangle{short(left), short(top), static_cast<unsigned short>(right - left),
                      static_cast<unsigned short>(bottom - top)};
}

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
    XDamageCreate(display, root, XDamageReportBoundingBox);
    const unsigned long expected = pixelFor(display, rgb);
    {
        // A window that has not drawn yet shows what the screen held there.
        Copy screenCopy(display, root, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        DisplayWidth(display, screen), DisplayHeight(display, screen));
        if (!screenCopy.ok()) {
            std::fprintf(stderr, "startup_watch: cannot copy the screen through shared memory\n");
            return 2;
        }
        if (screenCopy.refresh(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)).drawn) {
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

    // Until the back colour is seen, then for the settling time after it.
    auto deadline = start + std::chrono::milliseconds(timeoutMs);
    Window window = 0;
    int windowX = 0, windowY = 0;  // on the root, whose coordinates the damage is in
    std::optional<Copy> copy;
    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> framed;
    std::optional<Clock::time_point> painted;
    std::optional<Clock::time_point> changed;
    int grabs = 0;
    Clock::duration grabbing{};
    double cpuMs = 0;
    int exitStatus = 0;
    bool exited = false;

    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !window) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width == width &&
                    attributes.height == height) {
                    mapped = Clock::now();
                    window = event.xmap.window;
                    Window child = 0;
                    XTranslateCoordinates(display, window, root, 0, 0, &windowX, &windowY, &child);
                    copy.emplace(display, window, attributes.visual, attributes.depth, width, height);
                    if (!copy->ok()) {
                        std::fprintf(stderr, "startup_watch: cannot copy the window through shared memory\n");
                        kill(pid, SIGKILL);
                        waitpid(pid, nullptr, 0);
                        return 2;
                    }
                }
            } else if (event.type == damageEvent + XDamageNotify) {
                const Clock::time_point before = Clock::now();
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                // The reports that are waiting already, as one area and one
                // copy, so that a window drawn in many pieces costs fewer.
                XRectangle area = damage.area;
                XEvent more;
                while (XCheckTypedEvent(display, damageEvent + XDamageNotify, &more))
                    area = boundingBox(area, reinterpret_cast<const XDamageNotifyEvent&>(more).area);
                // Cleared before the copy: what is drawn after it is reported
                // anew, and what was drawn before lies in this area.
                XDamageSubtract(display, damage.damage, None, None);
                if (!window)
                    continue;
                const Copy::Refresh seen =
                    copy->refresh(area.x - windowX, area.y - windowY, area.width, area.height);
                const bool drawn = framed || seen.drawn;
                const bool differs = seen.changed;
                const bool backColour = drawn && copy->pixel(probeX, probeY) == expected;
                const Clock::time_point after = Clock::now();
                ++grabs;
                grabbing += after - before;
                // The frame was there when the server reported it; the copy
                // only confirms what it shows.
                if (drawn && !framed)
                    framed = before;
                if (differs)
                    changed = before;
                if (backColour && !painted) {
                    painted = before;
                    cpuMs = cpuMilliseconds(pid);
                    // Let the program finish what it does right after its
                    // first frame, so that its peak memory is that of a
                    // running program and its last change is seen.
                    deadline = before + std::chrono::milliseconds(settleMs);
                }
            }
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Sleep until the X server says something, waking now and then to
        // see whether the child died or the time is up.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const timespec wait{0, 5'000'000L};
        ppoll(&connection, 1, &wait, nullptr);
    }

    long hwmKb = -1;
    if (!exited) {
        if (painted) {
            hwmKb = peakResidentKb(pid);
            requestClose(display, window);
            exitStatus = reap(pid, std::chrono::milliseconds(5000));
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            exitStatus = -1;
        }
    }
    copy.reset();
    XCloseDisplay(display);

    if (!painted) {
        std::fprintf(stderr, "startup_watch: %s\n",
                     exited   ? "the program ended before its window was painted"
                     : framed ? "the window was drawn but never showed the expected colour"
                     : mapped ? "the window was mapped but never drawn"
                              : "no window of the expected size was mapped");
        return 1;
    }
    std::printf("map_ms=%.3f frame_ms=%.3f paint_ms=%.3f complete_ms=%.3f cpu_ms=%.3f hwm_kb=%ld grabs=%d grab_us=%.1f "
                "status=%d\n",
                millisecondsBetween(start, *mapped), millisecondsBetween(start, *framed),
                millisecondsBetween(start, *painted), millisecondsBetween(start, *changed), cpuMs, hwmKb, grabs,
                grabs ? std::chrono::duration<double, std::micro>(grabbing).count() / grabs : 0.0, exitStatus);
    return 0;
}
