#pragma once
// The Linux program's game guard: the program folder's socket
// (platform/posix/GameSocket.h), served from Qt's event loop, and the main
// window brought to the front from this process, since the window system lets
// no other process activate it.

#include "ui/GameGuard.h"

#include <string>

namespace trevnik::ui::qt {

GuardClaim claimProgramFolder(const std::string& programFolder);

}  // namespace trevnik::ui::qt
