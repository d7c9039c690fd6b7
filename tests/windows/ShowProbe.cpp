// Started by the shell for the tests' own URL scheme: writes how it was asked
// to show its window and its command line, as UTF-8, to the file named by
// TREVNIK_PROBE_LOG.

#include "WinText.h"

#include <string>

int main()
{
    using namespace trevnik::testing;
    wchar_t logPath[MAX_PATH];
    if (!GetEnvironmentVariableW(L"TREVNIK_PROBE_LOG", logPath, MAX_PATH))
        return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const std::string show =
        (startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(startup.wShowWindow) : std::string("unset");
    const std::string record = "show=" + show + "\ncommand=" + utf8FromWide(GetCommandLineW()) + "\n";

    // Written whole under a temporary name and then renamed, so that the test
    // never reads half a record.
    const std::wstring temporary = std::wstring(logPath) + L".tmp";
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 2;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary.c_str(), logPath, MOVEFILE_REPLACE_EXISTING))
        return 2;
    return 0;
}
