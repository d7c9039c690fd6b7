#pragma once
// A DLL of Windows loaded when a feature first needs it, in place of an
// import that every start would pay for. Only the system folder is searched,
// so a DLL of the same name beside the program or in the working folder is
// never loaded. Failures throw Error(FileIo) with the DLL, the function and
// the system's reason.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace trevnik::platform::win32 {

class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* name);
    ~SystemLibrary();
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // The exported function `name`, as the type its header declares:
    // library.function<decltype(ShellExecuteA)>("ShellExecuteA").
    template <typename Function>
    Function* function(const char* name) const
    {
        // Through void(*)(), which converts to any function type without a
        // warning that the types differ.
        return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address(name)));
    }

private:
    FARPROC address(const char* name) const;

    std::string m_name;
    HMODULE m_module = nullptr;
};

}  // namespace trevnik::platform::win32
