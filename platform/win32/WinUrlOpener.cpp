// Addresses go to the Windows shell, which starts the user's browser or mail
// program for them.

#include "platform/UrlOpener.h"

#include "platform/Encoding.h"
#include "platform/win32/SystemLibrary.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstdint>

namespace trevnik::platform {
namespace {

struct Shell {
    win32::SystemLibrary ole32{L"ole32.dll"};
    win32::SystemLibrary shell32{L"shell32.dll"};
    decltype(&CoInitializeEx) coInitializeEx = ole32.function<decltype(CoInitializeEx)>("CoInitializeEx");
    decltype(&CoUninitialize) coUninitialize = ole32.function<decltype(CoUninitialize)>("CoUninitialize");
    decltype(&ShellExecuteA) shellExecuteA = shell32.function<decltype(ShellExecuteA)>("ShellExecuteA");
};

const Shell& shell()
{
    // Loaded on the first link, not at start-up, and kept for the run: the
    // shell may go on running code of these DLLs after ShellExecuteA returns.
    static const Shell loaded;
    return loaded;
}

class ShellUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& address) override
    {
        const Shell& system = shell();
        // The shell may hand the request to extensions that use COM.
        const HRESULT apartment = system.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const std::string ansi = utf8ToAnsi(address);
        // SW_SHOWNORMAL: the program that opens the address shows its window
        // as it usually does; 0 would ask for a hidden one.
        const HINSTANCE result =
            system.shellExecuteA(nullptr, "open", ansi.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        if (SUCCEEDED(apartment))
            system.coUninitialize();
        return reinterpret_cast<std::intptr_t>(result) > 32;
    }
};

}  // namespace

UrlOpener& shellUrlOpener()
{
    static ShellUrlOpener opener;
    return opener;
}

}  // namespace trevnik::platform
