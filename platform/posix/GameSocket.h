#pragma once
// Linux's side of the game guard (ui/GameGuard.h): a listening socket in
// the abstract namespace, named after the user and the device and inode of the
// program folder. The kernel frees the name with the socket's last descriptor,
// so a game that crashes or is killed leaves nothing behind, and nothing is
// ever written to the folder. A later start connects, hands over the token
// that lets a window come to the front, and waits until the holder says its
// window is there. Showing the window is left to the toolkit's guard.

#include <functional>
#include <memory>
#include <string>

namespace trevnik::platform::posix {

// How long a later start waits for the holder to answer. A holder still in
// its start-up (a message box about the score file, say) answers once its
// window is shown; past this the later start ends all the same rather than
// open a second game, which the guard is there to prevent.
inline constexpr int kAnswerWaitMs = 10000;

// What a later start hands the holder: the activation token that its
// launcher gave it (XDG_ACTIVATION_TOKEN, Wayland), empty when it had none.
struct RaiseRequest {
    std::string activationToken;
};

// The holder's socket. Destroying it frees the name.
class GameSocket {
public:
    explicit GameSocket(int descriptor) noexcept : m_descriptor(descriptor) {}
    ~GameSocket();
    GameSocket(const GameSocket&) = delete;
    GameSocket& operator=(const GameSocket&) = delete;

    // Readable when a later start is waiting.
    int descriptor() const noexcept { return m_descriptor; }

    // Takes one waiting request, if any, runs bringForward for it and then
    // tells its sender that it is done. Requests of other users are dropped
    // unanswered. Never blocks for long and never throws.
    void serve(const std::function<void(const RaiseRequest&)>& bringForward) noexcept;

private:
    int m_descriptor;
};

struct SocketClaim {
    // Set when this process now holds the folder.
    std::unique_ptr<GameSocket> held;
    // Another game of this user holds it and has been asked to come forward.
    bool heldElsewhere = false;
};

// Claims the program folder for this process, or asks its holder to come
// forward with this process's own activation token. Neither field set: the
// guard could not be set up (the folder cannot be examined, the system
// refuses a socket, or another user has the name).
SocketClaim claimFolder(const std::string& programFolder);

}  // namespace trevnik::platform::posix
