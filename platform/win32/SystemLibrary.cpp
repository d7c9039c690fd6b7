/*
 * Holds a system DLL loaded for the object's lifetime and looks up functions in it. Pointers
 * obtained from it must not be called once the object is gone.
 */
#include "platform/win32/SystemLibrary.h"

#include "platform/Error.h"
#include "platform/win32/WideText.h"

namespace trevnik::platform::win32 {
namespace {

[[noreturn]] void fail(const std::string& what, DWORD error)
{
    // Without a system text the bare number stands in, as "error 126".
    const std::string message = systemMessage(error);
    throw Error(ErrorKind::FileIo, what + ": " + (message.empty() ? "error " + std::to_string(error) : message));
}

}  // namespace

SystemLibrary::SystemLibrary(const wchar_t* name)
    : m_name(utf8Text(name)), m_module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
{
    if (!m_module)
        fail("Cannot load '" + m_name + "' from the system folder", GetLastError());
}

SystemLibrary::~SystemLibrary()
{
    // A constructor that throws runs no destructor, so the module is never null here.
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
