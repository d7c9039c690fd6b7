// Addresses go to the Windows shell, which starts the user's browser or mail
// program for them.

#include "platform/win32/Win32UrlOpener.h"

#include "platform/Encoding.h"
#include "platform/win32/Ole32.h"
#include "platform/win32/SystemLibrary.h"

#include <shellapi.h>

#include <cstdint>
#include <utility>

namespace trevnik::platform {
namespace {

struct Shell {
    win32::SystemLibrary shell32{L"shell32.dll"};
    decltype(&ShellExecuteA) shellExecuteA = shell32.function<decltype(ShellExecuteA)>("ShellExecuteA");
};

const Shell& shell()
{
    // Loaded on the first link, not at start-up, and kept for the run, as
    // ole32 is: the shell may go on running their code after ShellExecuteA
    // returns.
    static const Shell loaded;
    return loaded;
}

class ShellUrlOpener final : public UrlOpener {
public:
    explicit ShellUrlOpener(win32::ShellExecuteFunction shellExecute) : m_shellExecute(std::move(shellExecute)) {}

    bool open(const std::string& address) override
    {
        // The shell may hand the request to extensions that use COM.
        const win32::ComApartment apartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        const std::string ansi = utf8ToAnsi(address);
        // SW_SHOWNORMAL: the program that opens the address shows its window
        // as it usually does; 0 would ask for a hidden one.
        const HINSTANCE result = m_shellExecute(nullptr, "open", ansi.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return reinterpret_cast<std::intptr_t>(result) > 32;
    }

private:
    win32::ShellExecuteFunction m_shellExecute;
};

}  // namespace

namespace win32 {

UrlOpener& shellUrlOpener()
{
    static ShellUrlOpener opener([](HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show) {
        return shell().shellExecuteA(owner, verb, file, parameters, folder, show);
    });
    return opener;
}

std::unique_ptr<UrlOpener> shellUrlOpenerThrough(ShellExecuteFunction shellExecute)
{
    return std::make_unique<ShellUrlOpener>(std::move(shellExecute));
}

}  // namespace win32

}  // namespace trevnik::platform
