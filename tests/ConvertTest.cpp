#include "platform/Convert.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace trevnik::platform {
namespace {

struct NumberCase {
    std::string text;
    double value;
};

TEST(TextToNumber, AcceptsEveryFormOfTheGrammar) {
    const NumberCase cases[] = {
        {"0", 0},           {"12", 12},         {"12.0", 12},       {"-3", -3},
        {"+4", 4},          {" 7 ", 7},         {"\t8", 8},         {"9\t ", 9},
        {".5", 0.5},        {"5.", 5},          {"-.25", -0.25},    {"1e3", 1000},
        {"1E+3", 1000},     {"25e-1", 2.5},     {"007", 7},         {"0.1", 0.1},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"0e400", 0},       {"4.9e-324", std::numeric_limits<double>::denorm_min()},
        // Whole numbers on either side of 15 digits, where reading them
        // exactly ends and rounding to the nearest double begins.
        {"999999999999999", 999999999999999.0},   {"-123456789012345", -123456789012345.0},
        {"9007199254740993", 9007199254740992.0}, {"00000000000000000042", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        EXPECT_TRUE(isNumeric(c.text));
        EXPECT_EQ(textToNumber(c.text), c.value);
    }
    EXPECT_TRUE(std::signbit(textToNumber("-0")));
    EXPECT_FALSE(std::signbit(textToNumber("+0")));
}

// A long double's exact value: it holds any point halfway between two
// neighbouring doubles, whose decimal digits are fewer than 800.
std::string exactly(long double value) {
    static_assert(std::numeric_limits<long double>::digits >= 64,
                  "a long double holds the point halfway between two doubles exactly");
    char printed[1000];
    std::snprintf(printed, sizeof printed, "%.800Le", value);
    return printed;
}

// Where the nearest double is hard to find: halfway points between two
// neighbours, the edges of the subnormal and of the largest numbers, and
// texts longer than the digits that can matter.
TEST(TextToNumber, ReadsTheNearestDouble_TiesToEven) {
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double one = 1;
    const double afterOne = std::nextafter(one, 2.0);
    // 1 + 2^-53, the point halfway between 1 and the double after it.
    const std::string halfAfterOne = "1.00000000000000011102230246251565404236316680908203125";
    const NumberCase cases[] = {
        {halfAfterOne, one},
        {halfAfterOne + "000000", one},
        {halfAfterOne + "1", afterOne},
        {halfAfterOne + std::string(900, '0') + "1", afterOne},
        {"1.0000000000000001110223024625156540423631668090820312499999", one},
        // 2^53 + 1 and 2^53 + 3 lie halfway; the even neighbours are 2^53 and 2^53 + 4.
        {"9007199254740993", 9007199254740992.0}, {"9007199254740995", 9007199254740996.0},
        {"2.2250738585072011e-308", std::nextafter(std::numeric_limits<double>::min(), 0.0)},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"2.4703282292062328e-324", tiny},
        {"7.4109846876186982e-324", 2 * tiny},  // just above halfway between one and two of them
        {"1.7976931348623158e308", max},
        {"0.1", 0.1}, {"0.3", 0.3}, {"123.456e-2", 1.23456}, {"5e-1", 0.5},
        {"1" + std::string(400, '0') + "e-400", 1},
        {"0." + std::string(400, '0') + "25e401", 2.5},
        {"3.14159265358979323846264338327950288419716939937510", 3.141592653589793},
        {"1e22", 1e22}, {"1e23", 1e23}, {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text: \"" + c.text.substr(0, 60) + "\"");
        EXPECT_EQ(textToNumber(c.text), c.value);
        EXPECT_EQ(textToNumber("-" + c.text), -c.value);
    }
    // Below half the smallest subnormal, and at half of it (the even
    // neighbour is zero), the text is too small for a double; at the point
    // halfway after the largest (whose last bit is odd) it is too large.
    EXPECT_FALSE(isNumeric("2.4703282292062327e-324"));
    EXPECT_FALSE(isNumeric(exactly(std::ldexp(1.0L, -1075))));
    EXPECT_FALSE(isNumeric(exactly(static_cast<long double>(max) + std::ldexp(1.0L, 970))));
    EXPECT_EQ(textToNumber(exactly(static_cast<long double>(max) + std::ldexp(0.99L, 970))), max);
}

// Every point halfway between two neighbouring doubles, written out
// exactly, reads as the even one of them, and a text just above or below it
// as the nearer; for doubles of every size, subnormal ones too.
TEST(TextToNumber, ReadsHalfwayPointsToTheEvenNeighbour_andTheTextsBesideThemToTheNearer) {
    std::mt19937_64 random(20270102);
    for (int i = 0; i < 600; ++i) {
        const double below = std::bit_cast<double>(random() & 0x7FEFFFFFFFFFFFFFull);
        const double above = std::nextafter(below, std::numeric_limits<double>::infinity());
        const std::string text = exactly((static_cast<long double>(below) + above) / 2);
        const std::size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        const std::string exponent = text.substr(e);
        SCOPED_TRACE(text.substr(0, 30) + "..." + exponent);
        const bool belowIsEven = (std::bit_cast<std::uint64_t>(below) & 1) == 0;
        EXPECT_EQ(textToNumber(text), belowIsEven ? below : above);
        EXPECT_EQ(textToNumber(mantissa + "000001" + exponent), above);
        // Its last digit that is not zero one less, and nines after it: just below.
        const std::size_t last = mantissa.find_last_not_of('0');
        mantissa.resize(last + 1);
        --mantissa[last];
        EXPECT_EQ(textToNumber(mantissa + "999999" + exponent), below);
    }
}

TEST(TextToNumber, RejectsEverythingElseWithTypeMismatch) {
    const std::string cases[] = {
        "", " ", "\t", "abc", "7x", "x7", "1e400", "-1e400", "1e-400", "1.8e308",
        "nan", "NaN", "inf", "-inf", "infinity", "0x10", "&H10", "1,5", "1 2", "--1",
        "+-1", "+", "-", "e5", ".", "-.", "1e", "1e+", "1.2.3", "1e5.0", "1e5e5",
        "\n7", "7\r", std::string("7\0", 2), "\xD9\xA3",  // an Arabic-Indic three
        std::string(100000, '9'),                         // overflows
        "0." + std::string(100000, '0') + "1",            // underflows to zero
        std::string(100000, 'a'),
    };
    // The trace shows just the first 20 bytes, as some cases are 100000 characters long.
    for (const auto& text : cases) {
        SCOPED_TRACE("text: \"" + text.substr(0, 20) + "\"");
        EXPECT_FALSE(isNumeric(text));
        try {
            textToNumber(text);
            // Reached when nothing was thrown. Unlike FAIL it does not leave the function, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.kind(), ErrorKind::TypeMismatch);
        }
    }
}

TEST(TextToNumber, MismatchMessageQuotesTheTextButNotAllOfAHugeOne) {
    try {
        textToNumber("abc");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Type mismatch: 'abc' is not a number");
    }

    try {
        textToNumber(std::string(100000, 'z'));
        FAIL() << "no error";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_LT(message.size(), 100u);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message.
        EXPECT_EQ(message.rfind("Type mismatch: 'zzzz", 0), 0u) << message;
        EXPECT_NE(message.find("...' is not a number"), std::string::npos) << message;
    }

    // The cut never splits a character: the 40th byte is the middle of an 'é'.
    std::string accents = "a";
    // The "a" and 19 two-byte characters fill 39 bytes; a cut at 40 would keep just the first half
    // of the next one, so the message must stop at 39.
    for (int i = 0; i < 30; ++i) accents += "\xC3\xA9";
    try {
        textToNumber(accents);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Type mismatch: '" + accents.substr(0, 39) + "...' is not a number");
    }
}

TEST(NumberToText, WholeNumbersAsDigitsOthersAsShortestText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},          {-0.0, "0"},        {17, "17"},      {-3, "-3"},
        {8, "8"},          {1000000, "1000000"}, {1e15, "1000000000000000"},
        {-1e15, "-1000000000000000"},          {1e16, "1e+16"}, {0.5, "0.5"},
        {0.1, "0.1"},      {-2.5, "-2.5"},     {1e300, "1e+300"}, {1e-7, "1e-07"},
        {1.0 / 3, "0.3333333333333333"},         {0.1 + 0.2, "0.30000000000000004"},
        {123456789012345.6, "123456789012345.6"}, {-0.000123, "-0.000123"},
        {1e-5, "1e-05"},   {0.001, "0.001"},    {0.0001, "1e-04"},   {1.5e-10, "1.5e-10"},
        // Whole numbers beyond 1e15: all their digits where that is shorter.
        {1234567890123456789.0, "1234567890123456768"}, {2e22, "2e+22"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberToText(c.value), c.text);
    }
}

// Any double that is not a whole number of at most 15 digits is written as
// C++'s shortest form writes it.
TEST(NumberToText, WritesWhatTheShortestFormOfCppWrites) {
    std::mt19937_64 random(20270102);
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        double value = std::bit_cast<double>(random() & 0xFFEFFFFFFFFFFFFFull);
        // Also numbers of the sizes a score has, with a fraction.
        if (i % 3 == 0) value = static_cast<double>(random() % 2000000) / 64 - 15625;
        if (std::fabs(value) <= 1e15 && value == static_cast<double>(static_cast<long long>(value))) continue;
        char shortest[64];
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
        ASSERT_EQ(written.ec, std::errc());
        EXPECT_EQ(numberToText(value), std::string(shortest, written.ptr));
        ++compared;
    }
    EXPECT_GT(compared, 2000);
}

// Qt sets the C library's locale to the user's, where the decimal point may
// be a comma; the texts must not change with it.
TEST(NumberToText, IsTheSameWhateverTheDecimalPointOfTheLocale) {
    const char* comma = std::getenv("TREVNIK_COMMA_LOCALE");
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma was made for this build";
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, comma), nullptr) << comma;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const std::string texts[] = {numberToText(0.5), numberToText(-2.5), numberToText(1.0 / 3),
                                 numberToText(1e-7), numberToText(1.5e300)};
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(texts[0], "0.5");
    EXPECT_EQ(texts[1], "-2.5");
    EXPECT_EQ(texts[2], "0.3333333333333333");
    EXPECT_EQ(texts[3], "1e-07");
    EXPECT_EQ(texts[4], "1.5e+300");
}

TEST(NumberToText, ReadsBackToTheSameNumber) {
    const double values[] = {
        1.0 / 3, 0.1 + 0.2, 123456789012345.6, 1234567890123456789.0, 1e-300,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::min(),
    };
    for (double value : values) {
        SCOPED_TRACE(value);
        // Exact equality again: 0.1 + 0.2 must not come back as 0.3, so the text needs as many
        // digits as tell neighbouring doubles apart.
        EXPECT_EQ(textToNumber(numberToText(value)), value);
    }
}

}  // namespace
}  // namespace trevnik::platform
