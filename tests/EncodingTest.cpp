#include "platform/Encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace trevnik::platform {
namespace {

using namespace std::string_literals;

TEST(Encoding, EveryByteSurvivesTheRoundTrip) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    const std::string text = ansiToUtf8(bytes);
    EXPECT_EQ(std::count(text.begin(), text.end(), '?'), 1);  // only the byte '?' itself
    EXPECT_EQ(utf8ToAnsi(text), bytes);
}

TEST(Encoding, DecodesWindows1252) {
    const struct {
        std::string byte;
        std::string text;
    } cases[] = {
        {"\0"s, "\0"s},         {"A", "A"},
        {"\x80", "\u20AC"},     // euro sign
        {"\x81", "\u0081"},     // undefined: the C1 control of the same value
        {"\x8D", "\u008D"},     {"\x8A", "\u0160"},  // S with caron
        {"\x96", "\u2013"},     // en dash
        {"\x9F", "\u0178"},     // Y with diaeresis
        {"\xA0", "\u00A0"},     {"\xE9", "\u00E9"},  {"\xFF", "\u00FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte[0])));
        EXPECT_EQ(ansiToUtf8(c.byte), c.text);
        EXPECT_EQ(utf8ToAnsi(c.text), c.byte);
    }
    EXPECT_EQ(ansiToUtf8("Gr\xF6\xDF" "e 5\x80"), "Gr\u00F6\u00DFe 5\u20AC");
}

TEST(Encoding, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(utf8ToAnsi("\u0436"), "?");           // Cyrillic zhe
    EXPECT_EQ(utf8ToAnsi("a\U0001F600b"), "a?b");   // a four-byte character
    EXPECT_EQ(utf8ToAnsi("\u0080"), "?");           // 0x80 holds the euro sign instead
    EXPECT_EQ(utf8ToAnsi("\u0101"), "?");           // no best fit to a plain "a"
}

TEST(Encoding, InvalidUtf8BecomesQuestionMarksAndSparesItsNeighbours) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"\xFF", "?"},
        {"a\x80z", "a?z"},                  // a stray continuation byte
        {"a\xC3", "a?"},                    // cut short at the end
        {"\xE2\x82z", "?z"},                // cut short: one character lost
        {"\xC3\xC3\xA9", "?\xE9"},          // a new lead restarts decoding
        {"\xC0\xAF", "??"},                 // overlong '/'
        {"\xE0\x80\xAF", "???"},            // overlong '/' in three bytes
        {"\xED\xA0\x80", "???"},            // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "????"},       // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf8ToAnsi(c.text), c.bytes);
    }
}

TEST(Encoding, NulBytesSurviveBothWays) {
    EXPECT_EQ(ansiToUtf8("a\0\xE9"s), "a\0\u00E9"s);
    EXPECT_EQ(utf8ToAnsi("a\0\u00E9"s), "a\0\xE9"s);
    EXPECT_EQ(utf8ToAnsi(""), "");
    EXPECT_EQ(ansiToUtf8(""), "");
}

TEST(Encoding, RecognisesWellFormedUtf8) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"caf\u00E9 \u20AC \U0001F600", true},
        {"a\0b"s, true},
        {"\xC3(", false},             // a lead byte without its continuation
        {"\xC0\xAF", false},         // overlong '/'
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE2\x82", false},         // cut short at the end
        {"\xE9", false},              // a Windows-1252 byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}

}  // namespace
}  // namespace trevnik::platform
