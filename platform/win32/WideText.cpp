/*
 * Converts text between UTF-8 and UTF-16 and fetches the system's error texts, which pass through
 * the same conversion.
 */
#include "platform/win32/WideText.h"

namespace trevnik::platform::win32 {

std::wstring wideText(std::string_view text)
{
    // The API fails on a length of zero, so empty text is answered here.
    if (text.empty())
        return {};
    const int length = int(text.size());
    // The first call measures, the second fills. With an explicit length no terminating null is
    // counted: "é", two bytes, gives 1.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string utf8Text(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = int(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string systemMessage(DWORD error)
{
    wchar_t buffer[512];
    // Inserts such as %1 stay as written, since no arguments are given. A failed lookup returns 0
    // and ends as an empty string.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  buffer, sizeof buffer / sizeof *buffer, nullptr);
    // The system's messages end in a line break, which would split ours.
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' || buffer[length - 1] == L' '))
        --length;
    return utf8Text(std::wstring_view(buffer, length));
}

}  // namespace trevnik::platform::win32
