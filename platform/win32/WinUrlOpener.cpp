// Addresses go to the Windows shell, which starts the user's browser or mail
// program for them.

#include "platform/UrlOpener.h"

#include "platform/Encoding.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstdint>

namespace trevnik::platform {
namespace {

class ShellUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& address) override
    {
        // The shell may hand the request to extensions that use COM.
        const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const std::string ansi = utf8ToAnsi(address);
        // SW_SHOWNORMAL: the program that opens the address shows its window
        // as it usually does; 0 would ask for a hidden one.
        const HINSTANCE result = ShellExecuteA(nullptr, "open", ansi.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        if (SUCCEEDED(apartment))
            CoUninitialize();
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
