#pragma once
// One game per program folder. Every save writes the whole score table, so two
// games of one folder would save over each other's answers: the first start
// holds the folder while its main window is open, and a later start asks that
// game to come to the front instead of opening a window of its own. The folder
// is known by the file system's identity for it, not by its spelling, and the
// hold is one the system drops when the process dies. Each system's guard is
// in its own folder below; this is what the program sees of it.

#include "ui/Toolkit.h"

#include <functional>
#include <memory>
#include <string>

namespace trevnik::ui {

// Held by the game that has the folder; gives the folder up when destroyed.
class GameGuard {
public:
    virtual ~GameGuard() = default;
    // The shown main window, which a later start from the same folder brings
    // to the front, restored and with the focus where it was. Until this is
    // called such a start waits.
    virtual void watch(Form& mainWindow) = 0;
};

// What a start found for its program folder.
struct GuardClaim {
    // Set when this start now holds the folder.
    std::unique_ptr<GameGuard> guard;
    // Another game holds the folder and was asked to come to the front.
    bool heldElsewhere = false;
};

// Claims the folder. Neither a guard nor heldElsewhere: the guard could not
// be set up, and the game runs without one. May throw, which means the same.
using GameGuardFactory = std::function<GuardClaim(const std::string& programFolder)>;

}  // namespace trevnik::ui
