#pragma once
// The link opener of shellUrlOpener() with the shell's ShellExecuteA handed
// in, so that what the program asks the shell can be seen where the shell
// itself would not tell it apart (Wine takes "open" for an address that
// comes without a verb).

#include "platform/UrlOpener.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <memory>

namespace trevnik::platform::win32 {

using ShellExecuteFunction =
    std::function<HINSTANCE(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show)>;

std::unique_ptr<UrlOpener> shellUrlOpenerThrough(ShellExecuteFunction shellExecute);

}  // namespace trevnik::platform::win32
