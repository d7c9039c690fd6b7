#include "platform/posix/GameSocket.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace trevnik::platform::posix {

namespace {

// How long the holder waits for a connected start to send its request.
constexpr int kRequestWaitMs = 1000;
// A name that is bound but refuses connections belongs to a game between
// bind and listen, or to one closing its socket; claiming it is tried again
// up to kClaimAttempts times, kRetryPauseNs apart.
constexpr int kClaimAttempts = 50;
constexpr long kRetryPauseNs = 2'000'000;
constexpr std::size_t kMaxRequest = 4096;
constexpr std::string_view kAnswer = "ok\n";

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const noexcept { return m_fd; }
    int release() noexcept { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

struct Address {
    sockaddr_un un{};
    socklen_t length = 0;
};

// The abstract namespace has no permissions: the user is part of the name, so
// that users who share a folder each have a name, and the peer's credentials
// are checked on both sides.
bool nameFor(const std::string& folder, Address& address)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    const std::string name = "trevnik-game/" + std::to_string(::geteuid()) + "/" +
                             std::to_string(static_cast<unsigned long long>(info.st_dev)) + "/" +
                             std::to_string(static_cast<unsigned long long>(info.st_ino));
    address.un.sun_family = AF_UNIX;
    // sun_path[0] stays NUL: the abstract namespace.
    std::memcpy(address.un.sun_path + 1, name.data(), name.size());
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

bool sameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::geteuid();
}

void setTimeout(int fd, int option, int milliseconds)
{
    timeval t{};
    t.tv_sec = milliseconds / 1000;
    t.tv_usec = (milliseconds % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, option, &t, sizeof t);
}

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// One value a line: a token that holds a line break, or that would make the
// request too long, is sent empty.
std::string requestText()
{
    const char* value = std::getenv("XDG_ACTIVATION_TOKEN");
    std::string_view token = value ? value : "";
    if (token.find('\n') != std::string_view::npos || token.size() > kMaxRequest / 2)
        token = {};
    return "XDG_ACTIVATION_TOKEN=" + std::string(token) + "\n";
}

RaiseRequest parseRequest(std::string_view text)
{
    RaiseRequest request;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            break;  // cut short: a line without its end is dropped
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && line.substr(0, equals) == "XDG_ACTIVATION_TOKEN")
            request.activationToken = line.substr(equals + 1);
    }
    return request;
}

enum class Asked {
    Answered,    // the holder is there: it came forward, or is too busy to say
    HolderGone,  // nobody listens on the name any more; try to take it
    Failed,
};

Asked askHolder(const Address& address)
{
    const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return Asked::Failed;
    // Bounds the wait for a holder whose queue of requests is full.
    setTimeout(fd.get(), SO_SNDTIMEO, kAnswerWaitMs);
    int connected;
    do {
        connected = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.un), address.length);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) {
        if (errno == ECONNREFUSED)
            return Asked::HolderGone;
        // EAGAIN: the holder's queue stayed full. A holder that takes no
        // requests still holds the folder.
        return errno == EAGAIN ? Asked::Answered : Asked::Failed;
    }
    if (!sameUser(fd.get()))
        return Asked::Failed;
    if (!sendAll(fd.get(), requestText()))
        return Asked::HolderGone;
    ::shutdown(fd.get(), SHUT_WR);

    pollfd wait{fd.get(), POLLIN, 0};
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1'000'000;
        if (elapsed >= kAnswerWaitMs)
            return Asked::Answered;
        const int ready = ::poll(&wait, 1, static_cast<int>(kAnswerWaitMs - elapsed));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0 ? Asked::Answered : Asked::Failed;
        break;
    }
    char answer[kAnswer.size()];
    ssize_t count;
    do {
        count = ::recv(fd.get(), answer, sizeof answer, 0);
    } while (count < 0 && errno == EINTR);
    // Closed without an answer: the holder's window closed meanwhile.
    if (count <= 0)
        return Asked::HolderGone;
    return Asked::Answered;
}

void pause()
{
    timespec t{0, kRetryPauseNs};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

}  // namespace

GameSocket::~GameSocket()
{
    ::close(m_descriptor);
}

void GameSocket::serve(const std::function<void(const RaiseRequest&)>& bringForward) noexcept
{
    const Descriptor connection(::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0 || !sameUser(connection.get()))
        return;
    setTimeout(connection.get(), SO_RCVTIMEO, kRequestWaitMs);
    std::string text;
    char buffer[512];
    while (text.size() < kMaxRequest) {
        const ssize_t count = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    try {
        bringForward(parseRequest(text));
    } catch (...) {
        // The window stays where it is; the request is still answered, so that
        // its sender does not start a second game.
    }
    sendAll(connection.get(), kAnswer);
}

SocketClaim claimFolder(const std::string& programFolder)
{
    Address address;
    if (!nameFor(programFolder, address))
        return {};
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (fd.get() < 0)
            return {};
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address.un), address.length) == 0) {
            if (::listen(fd.get(), 16) != 0)
                return {};
            return {std::make_unique<GameSocket>(fd.release()), false};
        }
        if (errno != EADDRINUSE)
            return {};
        switch (askHolder(address)) {
        case Asked::Answered:
            return {nullptr, true};
        case Asked::Failed:
            return {};
        case Asked::HolderGone:
            pause();
            break;
        }
    }
    return {};
}

}  // namespace trevnik::platform::posix
