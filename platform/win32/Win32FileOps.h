#pragma once
// Windows's files, with the pauses of waiting out another program's handle
// taken from `clock`, so that a test can hold a file without waiting.

#include "platform/FileOps.h"
#include "platform/HeldFile.h"

#include <memory>

namespace trevnik::platform::win32 {

std::unique_ptr<FileOps> makeWin32FileOps(RetryClock& clock);

}  // namespace trevnik::platform::win32
