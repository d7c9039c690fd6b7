#include "platform/win32/SystemLibrary.h"

#include "platform/Error.h"

namespace trevnik::platform::win32 {
namespace {

std::string utf8(const wchar_t* text, int length)
{
    if (length <= 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

[[noreturn]] void fail(const std::string& what, DWORD error)
{
    wchar_t buffer[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  buffer, sizeof buffer / sizeof *buffer, nullptr);
    // The system's messages end in a line break, which would split ours.
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
        --length;
    const std::string reason =
        length == 0 ? "error " + std::to_string(error) : utf8(buffer, static_cast<int>(length));
    throw Error(ErrorKind::FileIo, what + ": " + reason);
}

}  // namespace

SystemLibrary::SystemLibrary(const wchar_t* name)
    : m_name(utf8(name, lstrlenW(name))), m_module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
{
    if (!m_module)
        fail("Cannot load '" + m_name + "' from the system folder", GetLastError());
}

SystemLibrary::~SystemLibrary()
{
    FreeLibrary(m_module);
}

FARPROC SystemLibrary::address(const char* name) const
{
    const FARPROC found = GetProcAddress(m_module, name);
    if (!found)
        fail("Cannot find '" + std::string(name) + "' in '" + m_name + "'", GetLastError());
    return found;
}

}  // namespace trevnik::platform::win32
