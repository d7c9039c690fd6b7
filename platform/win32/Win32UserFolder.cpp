// The user's own data folder on Windows: the roaming application data known
// folder, asked of shell32 only when a program's folder cannot hold its data.

#include "platform/ProgramLocation.h"

#include "platform/Error.h"
#include "platform/win32/Ole32.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"

#include <shlobj.h>

namespace trevnik::platform {
namespace {

// FOLDERID_RoamingAppData, spelt out rather than linked from a GUID library.
constexpr GUID kRoamingAppData = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};

std::wstring roamingAppData()
{
    const win32::SystemLibrary shell32{L"shell32.dll"};
    const auto getKnownFolderPath = shell32.function<decltype(SHGetKnownFolderPath)>("SHGetKnownFolderPath");
    // Before the folder is asked for, so that its memory can be freed.
    const win32::Ole32& com = win32::ole32();
    PWSTR path = nullptr;
    const HRESULT result = getKnownFolderPath(kRoamingAppData, KF_FLAG_CREATE, nullptr, &path);
    std::wstring folder = SUCCEEDED(result) && path ? path : L"";
    com.coTaskMemFree(path);
    if (folder.empty())
        throw Error(ErrorKind::FileIo, "Cannot find the application data folder: " +
                                           win32::systemMessage(static_cast<DWORD>(result)));
    return folder;
}

}  // namespace

std::string userDataFolder(const std::string& name)
{
    const std::wstring folder = roamingAppData() + L"\\" + win32::wideText(name);
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            throw Error(ErrorKind::FileIo, "Cannot create the folder '" + win32::utf8Text(folder) +
                                               "': " + win32::systemMessage(error));
    }
    return win32::utf8Text(folder);
}

}  // namespace trevnik::platform
