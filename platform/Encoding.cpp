#include "platform/Encoding.h"

#include <optional>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <limits>
#include <stdexcept>
#else
#include <array>
#endif

namespace trevnik::platform {
namespace {

bool isContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// Decodes one character at text[pos] and advances pos. An invalid sequence
// yields nothing and consumes its longest valid-looking start (at least one
// byte), so a truncated character is one '?', as the Windows conversion has it.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) noexcept {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;

    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80;   // bounds of the second byte, which rule out
    unsigned char high = 0xBF;  // overlong forms, surrogates and > U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return std::nullopt;
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (pos >= text.size()) return std::nullopt;
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (!isContinuation(byte) || (i == 1 && (byte < low || byte > high))) return std::nullopt;
        c = (c << 6) | (byte & 0x3F);
        ++pos;
    }
    return c;
}

}  // namespace

bool isValidUtf8(std::string_view text) noexcept {
    for (std::size_t pos = 0; pos < text.size();) {
        if (!decodeUtf8(text, pos)) return false;
    }
    return true;
}

#ifdef _WIN32

// The system converts with the real ANSI code page, whatever it is.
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

#else

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined keep the C1
// control of the same value, as Windows itself decodes them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t decodeByte(unsigned char byte) noexcept {
    if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
    return byte;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Every Windows-1252 character lies in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr char kUnknown = '?';

char encodeChar(char32_t c) noexcept {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
    }
    return kUnknown;
}


}  // namespace

std::string ansiToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char byte : bytes) appendUtf8(out, decodeByte(static_cast<unsigned char>(byte)));
    return out;
}

std::string utf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto c = decodeUtf8(text, pos);
        out += c ? encodeChar(*c) : kUnknown;
    }
    return out;
}

#endif

}  // namespace trevnik::platform
