#pragma once
// Text is UTF-8 in memory and UTF-16 at the wide API; and the system's own
// words for an error code.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

namespace trevnik::platform::win32 {

std::wstring wideText(std::string_view text);
std::string utf8Text(std::wstring_view text);

// The system's message for an error code, without the line break it ends
// in; empty when the system has none.
std::string systemMessage(DWORD error);

}  // namespace trevnik::platform::win32
