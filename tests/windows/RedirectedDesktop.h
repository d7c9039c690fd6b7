#pragma once
// The user's desktop folder pointed elsewhere for a while, through the
// registry value that the shell and the scripting shell read it from.

#include "WinText.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik::testing {

// Points the user's desktop at another folder for as long as it lives.
class RedirectedDesktop {
public:
    explicit RedirectedDesktop(const std::string& folder)
    {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key) !=
            ERROR_SUCCESS)
            throw std::runtime_error("cannot open the shell folders key");
        m_saved.resize(4096);
        DWORD size = DWORD(m_saved.size());
        if (RegQueryValueExW(m_key, L"Desktop", nullptr, &m_type, m_saved.data(), &size) != ERROR_SUCCESS) {
            RegCloseKey(m_key);
            throw std::runtime_error("cannot read the desktop folder's setting");
        }
        m_saved.resize(size);
        const std::wstring value = wideFromUtf8(folder);
        RegSetValueExW(m_key, L"Desktop", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
    ~RedirectedDesktop()
    {
        RegSetValueExW(m_key, L"Desktop", 0, m_type, m_saved.data(), DWORD(m_saved.size()));
        RegCloseKey(m_key);
    }
    RedirectedDesktop(const RedirectedDesktop&) = delete;
    RedirectedDesktop& operator=(const RedirectedDesktop&) = delete;

private:
    static constexpr const wchar_t* kShellFolders =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY m_key = nullptr;
    DWORD m_type = REG_EXPAND_SZ;
    std::vector<BYTE> m_saved;
};

}  // namespace trevnik::testing
