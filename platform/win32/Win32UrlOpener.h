#pragma once
// Windows's link opener: the shell's ShellExecuteA with the verb "open", the
// address in the ANSI code page and a normally shown window.

#include "platform/UrlOpener.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <memory>

namespace trevnik::platform::win32 {

UrlOpener& shellUrlOpener();

using ShellExecuteFunction =
    std::function<HINSTANCE(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show)>;

// The same opener with the shell's ShellExecuteA handed in, so that a test
// sees what the program asks where the shell itself would not tell it apart
// (Wine takes "open" for an address that comes without a verb).
std::unique_ptr<UrlOpener> shellUrlOpenerThrough(ShellExecuteFunction shellExecute);

}  // namespace trevnik::platform::win32
