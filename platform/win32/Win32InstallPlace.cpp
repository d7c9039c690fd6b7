#include "platform/ProgramLocation.h"

#include "platform/win32/WideText.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace trevnik::platform {
namespace {

// The path as the file system knows it: full, long names, no trailing
// separator; empty when it names nothing there.
std::wstring canonical(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (length == 0)
            return {};
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    std::wstring longer(full.size() + MAX_PATH, L'\0');
    const DWORD length = GetLongPathNameW(full.c_str(), longer.data(), DWORD(longer.size()));
    if (length == 0 || length >= longer.size())
        return {};
    longer.resize(length);
    while (longer.size() > 3 && (longer.back() == L'\\' || longer.back() == L'/'))
        longer.pop_back();
    return longer;
}

// Where the Windows Installer package put the program, as it recorded it.
std::wstring recordedInstallFolder()
{
    DWORD size = 0;
    constexpr const wchar_t* kKey = L"Software\\Trevnik";
    constexpr const wchar_t* kValue = L"InstallFolder";
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKey, kValue, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return {};
    std::wstring folder(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kKey, kValue, RRF_RT_REG_SZ, nullptr, folder.data(), &size) !=
        ERROR_SUCCESS)
        return {};
    folder.resize(wcsnlen(folder.c_str(), folder.size()));
    return folder;
}

}  // namespace

// The package records its folder rather than leaving a mark beside the
// program, so that a copy of the whole folder, to a USB stick say, is
// portable again, and a portable copy unzipped into the same folder before
// an install becomes the installed one.
bool isInstalledProgram()
{
    const std::wstring recorded = recordedInstallFolder();
    if (recorded.empty())
        return false;
    const std::wstring installed = canonical(recorded);
    const std::wstring here = canonical(win32::wideText(programFolder()));
    return !installed.empty() &&
           CompareStringOrdinal(installed.c_str(), int(installed.size()), here.c_str(), int(here.size()), TRUE) ==
               CSTR_EQUAL;
}

}  // namespace trevnik::platform
