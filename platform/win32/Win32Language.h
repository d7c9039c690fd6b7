#pragma once
// The user's languages on Windows: the display languages the user prefers,
// else the one user interface language, with the system's answers handed in
// so that a test can give its own.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace trevnik::platform::win32 {

struct UiLanguageSource {
    // GetUserPreferredUILanguages' names ("de-DE"), most wanted first; empty
    // where it fails.
    std::function<std::vector<std::wstring>()> preferred;
    // GetUserDefaultUILanguage.
    std::function<LANGID()> defaultLanguage;
};

UiLanguageSource systemUiLanguages();

// Names in UTF-8, the default language by its name ("pl-PL" for 0x0415).
std::vector<std::string> win32Languages(const UiLanguageSource& source);

}  // namespace trevnik::platform::win32
