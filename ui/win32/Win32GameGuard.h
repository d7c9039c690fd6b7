#pragma once
// The Windows program's game guard: a named mutex that the game holding the
// program folder owns, named after the folder's volume serial number and file
// index, and beside it a named file mapping in which the holder publishes its
// main window. A later start restores that window and brings it to the front
// itself: it was just started by the player, so Windows lets it set the
// foreground window. The system abandons the mutex when its owner dies.

#include "ui/GameGuard.h"

#include <string>

namespace trevnik::ui::win32 {

// How long a later start waits for a holder that is still in its start-up
// (a message box about the score file, say) to publish its main window. Past
// this it ends all the same, since a second game is what the guard is for.
inline constexpr unsigned long kPublishWaitMs = 10000;

GuardClaim claimProgramFolder(const std::string& programFolder);

}  // namespace trevnik::ui::win32
