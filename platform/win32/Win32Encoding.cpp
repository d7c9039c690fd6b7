// The ANSI code page is the system's own, whatever it is set to; the system
// converts to and from it.

#include "platform/Encoding.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <limits>
#include <stdexcept>

namespace trevnik::platform {
namespace {

int checkedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("text too long to convert");
    return static_cast<int>(size);
}

std::wstring toWide(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int length = checkedLength(bytes.size());
    const int wideLength = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), wideLength);
    return wide;
}

std::string fromWide(UINT codePage, const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = checkedLength(wide.size());
    // Without WC_NO_BEST_FIT_CHARS the system would write "a" for "ā". UTF-8,
    // which Windows can be set to use as its ANSI code page, takes no flags.
    const bool utf8 = codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int byteLength =
        WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(byteLength), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), length, bytes.data(), byteLength, nullptr,
                        nullptr);
    return bytes;
}

// UTF-8 is decoded here rather than by the system, whose count of '?' for
// invalid bytes differs between Windows versions and Wine. Invalid bytes and
// characters beyond U+FFFF become one U+FFFD each, which no ANSI code page
// holds, so each leaves as one '?' like any other character the code page
// lacks.
std::wstring wideFromUtf8(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto c = decodeUtf8(text, pos);
        wide += c && *c <= 0xFFFF ? static_cast<wchar_t>(*c) : L'\uFFFD';
    }
    return wide;
}

}  // namespace

std::string ansiToUtf8(std::string_view bytes) { return fromWide(CP_UTF8, toWide(CP_ACP, bytes)); }

std::string utf8ToAnsi(std::string_view text) { return fromWide(CP_ACP, wideFromUtf8(text)); }

}  // namespace trevnik::platform
