#include "platform/Convert.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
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
    for (const auto& text : cases) {
        SCOPED_TRACE("text: \"" + text.substr(0, 20) + "\"");
        EXPECT_FALSE(isNumeric(text));
        try {
            textToNumber(text);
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
        EXPECT_EQ(message.rfind("Type mismatch: 'zzzz", 0), 0u) << message;
        EXPECT_NE(message.find("...' is not a number"), std::string::npos) << message;
    }

    // The cut never splits a character: the 40th byte is the middle of an 'é'.
    std::string accents = "a";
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
        EXPECT_EQ(textToNumber(numberToText(value)), value);
    }
}

}  // namespace
}  // namespace trevnik::platform
