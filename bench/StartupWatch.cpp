// Starts a program on the X display and measures, from just before its exec,
// when its main window is mapped and when that window shows the expected
// colour at a known pixel, i.e. when its first frame has reached the screen.
// Then reads the program's peak resident memory, closes the window as a
// window manager would, and prints one line:
//
//   map_ms=12.3 paint_ms=45.6 cpu_ms=30.1 hwm_kb=54321 probes=17 probe_us=40.1 status=0
//
// cpu_ms is the CPU time the program had used when its frame was seen,
// which drifts less than wall time on a busy machine.
//
// The watcher does the same work for every program it watches: it sleeps in
// the X connection until a window of the expected size is mapped, then reads
// one pixel every probe interval until the colour is there. probe_us is the
// mean round trip of one such read, so that its cost can be judged.
//
// Usage: startup_watch WIDTHxHEIGHT X,Y RRGGBB [--settle-ms N] [--timeout-ms N] [--probe-us N]
//                      -- PROGRAM [ARG...]
// Defaults: 200 ms of settling before the memory is read, 20 s until it gives
// up, a pixel read every 500 us. Exit status 1 when no frame was seen.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    std::fprintf(stderr,
                 "usage: startup_watch WIDTHxHEIGHT X,Y RRGGBB [--settle-ms N] [--timeout-ms N] [--probe-us N] "
                 "-- PROGRAM [ARG...]\n");
    std::exit(2);
}

// The window may vanish or not be viewable yet between two requests; such
// errors only mean "not yet".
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

std::optional<unsigned long> readPixel(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value;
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
        std::sscanf(argv[3], "%x", &rgb) != 1)
        usage();
    int settleMs = 200;
    int timeoutMs = 20000;
    long probeUs = 500;
    int first = 4;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (first + 1 >= argc)
            usage();
        if (std::strcmp(argv[first], "--settle-ms") == 0)
            settleMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--timeout-ms") == 0)
            timeoutMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--probe-us") == 0)
            probeUs = std::atol(argv[++first]);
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
    const Window root = DefaultRootWindow(display);
    // Without a window manager every top-level window is a child of the root,
    // so its mapping is reported here.
    XSelectInput(display, root, SubstructureNotifyMask);
    const unsigned long expected = pixelFor(display, rgb);
    XSync(display, False);
    // A window that has not painted yet shows whatever the screen held
    // there, so the colour must not be on the screen already.
    if (readPixel(display, root, probeX, probeY) == expected) {
        std::fprintf(stderr, "startup_watch: the screen already shows that colour at %d,%d; "
                             "is another window open?\n", probeX, probeY);
        return 2;
    }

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
    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> painted;
    int probes = 0;
    double cpuMs = 0;
    Clock::duration probing{};
    int exitStatus = 0;
    bool exited = false;

    while (!painted && Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || window)
                continue;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, event.xmap.window, &attributes) && attributes.width == width &&
                attributes.height == height) {
                mapped = Clock::now();
                window = event.xmap.window;
            }
        }
        if (window) {
            const Clock::time_point before = Clock::now();
            const auto pixel = readPixel(display, window, probeX, probeY);
            const Clock::time_point after = Clock::now();
            ++probes;
            probing += after - before;
            if (pixel && *pixel == expected) {
                painted = after;
                cpuMs = cpuMilliseconds(pid);
                break;
            }
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Before the map there is nothing to probe: sleep until the X server
        // says something, waking now and then to see whether the child died.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const timespec wait{0, window ? probeUs * 1000 : 5'000'000L};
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
    XCloseDisplay(display);

    if (!painted) {
        std::fprintf(stderr, "startup_watch: %s\n",
                     exited    ? "the program ended before its window was painted"
                     : mapped  ? "the window was mapped but never showed the expected colour"
                               : "no window of the expected size was mapped");
        return 1;
    }
    std::printf("map_ms=%.3f paint_ms=%.3f cpu_ms=%.3f hwm_kb=%ld probes=%d probe_us=%.1f status=%d\n",
                millisecondsBetween(start, *mapped), millisecondsBetween(start, *painted), cpuMs, hwmKb, probes,
                probes ? std::chrono::duration<double, std::micro>(probing).count() / probes : 0.0, exitStatus);
    return 0;
}
