#pragma once
// Conversions and Wine helpers shared by the Windows tests.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>
#include <string>

namespace trevnik::testing {

inline std::wstring wideFromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

inline std::string utf8FromWide(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

// Wine's ntdll exports its version; Windows' does not.
inline bool runsOnWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The Windows path of a host path under Wine; empty on Windows.
inline std::string windowsPathOf(const std::string& hostPath)
{
    using Convert = wchar_t*(__cdecl*)(const char*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto convert =
        kernel ? reinterpret_cast<Convert>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")))
               : nullptr;
    if (!convert)
        return {};
    wchar_t* path = convert(hostPath.c_str());
    if (!path)
        return {};
    std::string result = utf8FromWide(path);
    HeapFree(GetProcessHeap(), 0, path);
    return result;
}

// Bytes of a file named in UTF-8, through the wide API, so that any name
// works. Throws when the file cannot be opened. Shares everything: a program
// that has just renamed the file into place may still hold it for deletion.
inline std::string readFileBytes(const std::string& path)
{
    const HANDLE file =
        CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open '" + path + "': error " + std::to_string(GetLastError()));
    std::string bytes;
    char buffer[4096];
    DWORD count = 0;
    while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0)
        bytes.append(buffer, count);
    CloseHandle(file);
    return bytes;
}

inline bool fileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Runs a program with one argument (none when empty) in a working folder of
// its own, its output going to a file, and returns its exit code.
inline DWORD runProgram(const std::string& program, const std::string& argument, const std::string& workingFolder,
                        const std::string& errorFile)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE errors = CreateFileW(wideFromUtf8(errorFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errors == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + errorFile);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = errors;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + wideFromUtf8(program) + L"\"";
    if (!argument.empty())
        commandLine += L" " + wideFromUtf8(argument);
    const BOOL started = CreateProcessW(wideFromUtf8(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, wideFromUtf8(workingFolder).c_str(), &startup, &process);
    const DWORD startError = GetLastError();
    CloseHandle(errors);
    if (!started)
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(startError));
    // A guard against a hung child, not a measure of speed.
    const DWORD waited = WaitForSingleObject(process.hProcess, 120000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (waited != WAIT_OBJECT_0)
        throw std::runtime_error(program + " did not end");
    return exitCode;
}

}  // namespace trevnik::testing
