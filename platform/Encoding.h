#pragma once
// In memory, text is UTF-8. Files and the text handed to the desktop shell
// are 8-bit: the ANSI code page on Windows, Windows-1252 elsewhere. Any byte
// sequence decodes without error (the five bytes Windows-1252 leaves
// undefined decode to the C1 controls of the same value); characters that the
// 8-bit set cannot hold encode as '?'. Invalid UTF-8 bytes encode as '?' too.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trevnik::platform {

std::string ansiToUtf8(std::string_view bytes);
std::string utf8ToAnsi(std::string_view text);

// Whether the text is well-formed UTF-8: no overlong forms, surrogates or
// code points beyond U+10FFFF.
bool isValidUtf8(std::string_view text) noexcept;

// Decodes the character at text[pos], which must be inside the text, and
// advances pos past it. An invalid sequence yields nothing and consumes its
// longest valid-looking start (at least one byte), so that a truncated
// character is one '?', as the Windows conversion has it.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) noexcept;

}  // namespace trevnik::platform
