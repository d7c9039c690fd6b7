/*
 * Builds the user's display languages as UTF-8 names, most wanted first. The system's two answers
 * travel as a pair of callables, and the second is asked when the first yields no name. Failures
 * are not reported: the list just stays empty.
 */
#include "platform/win32/Win32Language.h"

#include "platform/Language.h"
#include "platform/win32/WideText.h"

#include <algorithm>

namespace trevnik::platform {

namespace win32 {

namespace {

std::vector<std::wstring> preferredUiLanguages()
{
    ULONG count = 0;
    ULONG size = 0;
    // This first call, with no buffer, reports the size needed in characters, closing NULs
    // included.
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
        return {};
    // One name after another, each ending in a NUL, and an empty one last.
    std::vector<std::wstring> languages;
    std::size_t at = 0;
    while (at < names.size() && names[at] != L'\0') {
        // For "de-DE", NUL, "en-US", NUL, NUL, the names start at 0 and 6, and the NUL at 12 ends
        // the loop. Without a closing NUL, find gives npos, which min brings back to the end.
        const std::size_t end = std::min(names.find(L'\0', at), names.size());
        languages.push_back(names.substr(at, end - at));
        at = end + 1;
    }
    return languages;
}

}  // namespace

UiLanguageSource systemUiLanguages()
{
    return {preferredUiLanguages, GetUserDefaultUILanguage};
}

std::vector<std::string> win32Languages(const UiLanguageSource& source)
{
    std::vector<std::string> languages;
    if (source.preferred) {
        for (const std::wstring& name : source.preferred()) {
            if (!name.empty())
                languages.push_back(utf8Text(name));
        }
    }
    if (languages.empty() && source.defaultLanguage) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        if (LCIDToLocaleName(MAKELCID(source.defaultLanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
            languages.push_back(utf8Text(name));
    }
    return languages;
}

}  // namespace win32

std::vector<std::string> userLanguages()
{
    return win32::win32Languages(win32::systemUiLanguages());
}

}  // namespace trevnik::platform
