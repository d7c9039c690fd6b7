/*
 * Strict UTF-8 decoding: the lead byte fixes the sequence's length and the range of its second
 * byte, and validation decodes until the end or the first failure.
 */
#include "platform/Encoding.h"

namespace trevnik::platform {
namespace {

bool isContinuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

}  // namespace

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) noexcept {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;

    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80;   // bounds of the second byte, which rule out
    unsigned char high = 0xBF;  // overlong forms, surrogates and > U+10FFFF
    // C0 and C1 could only begin overlong forms, so they fall through to the failure below.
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
        // Checked before pos moves, so the offending byte is read next as a lead: 0xE2 0x41 fails
        // with pos on the 'A'.
        if (!isContinuation(byte) || (i == 1 && (byte < low || byte > high))) return std::nullopt;
        // For E2 82 AC, c goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (byte & 0x3F);
        ++pos;
    }
    return c;
}

bool isValidUtf8(std::string_view text) noexcept {
    // No increment needed: decodeUtf8 consumes at least the lead byte.
    for (std::size_t pos = 0; pos < text.size();) {
        if (!decodeUtf8(text, pos)) return false;
    }
    return true;
}

}  // namespace trevnik::platform
