// The catalog reader and the texts it gives: lookups in a catalog that
// msgfmt compiled from tests/catalogs/fixture.po, in both byte orders; damaged
// catalogs that give no text at all; and the sentences the placeholders are
// put into.

#include "Fakes.h"

#include "platform/MoCatalog.h"
#include "platform/Translation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace trevnik {
namespace {

using platform::MoCatalog;

// Reads the compiled catalog in the byte order asked for. The header of an MO file takes 28 bytes,
// so a file no longer than that has no strings to look up.
std::string fixture(bool bigEndian = false)
{
    const std::string bytes = testing::readBytes(bigEndian ? TREVNIK_FIXTURE_MO_BIG : TREVNIK_FIXTURE_MO);
    EXPECT_GT(bytes.size(), 28u) << "the fixture catalog was not built";
    return bytes;
}

// The parameter is true for the big-endian file; the same lookups must succeed in both.
class CatalogInBothByteOrders : public ::testing::TestWithParam<bool> {};

TEST_P(CatalogInBothByteOrders, findsEachTextByItsContextAndEnglish_andNothingElse)
{
    const MoCatalog catalog(fixture(GetParam()));
    // An empty translation here means that find() gives no text, which is the same answer for a
    // missing entry and for one left empty.
    struct Lookup {
        const char* context;
        const char* msgid;
        const char* translation;
    };
    const Lookup lookups[] = {
        {"", "What is %1 * %2", "Wie viel ist %2 \u00B7 %1?"},
        {"multiplication sign as written in the question", "*", "\u00B7"},
        {"multiplication sign as spoken", "times", "mal"},
        // The same English with another context, or none, is another text.
        {"", "*", ""},
        {"", "Close", "Nah"},
        {"a button that closes a window", "Close", "Schlie\u00DFen"},
        {"a window", "Close", ""},
        {"", "That is correct. Well done!", "Richtig. Gut gemacht!"},
        // Not in the catalog; near misses are not either.
        {"", "Save and Exit", ""},
        {"", "That is correct. Well done", ""},
        {"", "That is correct. Well done! ", ""},
        // Left empty by the translator.
        {"", "No answer given", ""},
        // A plural entry gives its first form.
        {"", "%1 apple", "%1 Apfel"},
        {"", "%1 apples", ""},
        // The header is no text.
        {"", "", ""},
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(catalog.find(l.context, l.msgid), l.translation) << '"' << l.context << "\" \"" << l.msgid << '"';
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, CatalogInBothByteOrders, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "bigEndian" : "littleEndian"; });

// Writes in the byte order of the machine, so it suits a catalog in that same order. memcpy is
// used because the place need not be aligned; the four bytes must already exist in the string.
void putWord(std::string& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::uint32_t word(const std::string& bytes, std::size_t at)
{
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

TEST(DamagedCatalog, givesNoTextAtAll_andTheProgramSpeaksEnglish)
{
    const std::string good = fixture();
    // Shows first that the undamaged bytes do give texts; otherwise the zero sizes below would
    // prove nothing.
    ASSERT_GT(MoCatalog(good).size(), 0u);
    // In the MO header the number of strings is at byte 8, the offset of the originals' table at
    // 12 and that of the translations' table at 16.
    const std::uint32_t originals = word(good, 12);
    const std::uint32_t translations = word(good, 16);
    // A table entry is 8 bytes, the length and then the offset. With 3 strings the last entry
    // begins 16 bytes into the table and its offset stands at 20.
    const std::uint32_t lastString = word(good, translations + 8 * (word(good, 8) - 1) + 4);
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    };
    // Each case damages its own copy of the good bytes. 27 is one byte short of a whole header,
    // and translations + 8 is the length of the second entry, the first being the catalog's
    // header. Lengthening that entry by one puts its end past its NUL.
    const Damage damages[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cutInTheHeader", [](std::string& b) { b.resize(27); }},
        {"cutInTheTables", [&](std::string& b) { b.resize(translations + 4); }},
        {"cutInTheStrings", [](std::string& b) { b.resize(b.size() / 2 + 40); }},
        {"lastNulCut", [](std::string& b) { b.pop_back(); }},
        {"notACatalog", [](std::string& b) { b = testing::readBytes(TREVNIK_FIXTURE_PO); }},
        {"wrongMagic", [](std::string& b) { b[0] = 'x'; }},
        {"unknownRevision", [](std::string& b) { putWord(b, 4, 2u << 16); }},
        {"countBeyondTheFile", [](std::string& b) { putWord(b, 8, 0xFFFFFFFFu); }},
        {"tableBeyondTheFile", [](std::string& b) { putWord(b, 16, 0xFFFFFFF0u); }},
        {"offsetBeyondTheFile", [&](std::string& b) { putWord(b, originals + 4, 0xFFFFFFF0u); }},
        {"lengthBeyondTheFile", [&](std::string& b) { putWord(b, translations + 8, 0xFFFFFFFFu); }},
        {"stringWithoutItsNul", [&](std::string& b) { putWord(b, translations + 8, word(b, translations + 8) + 1); }},
        {"lastStringRunsToTheEnd", [&](std::string& b) { b.resize(lastString + 2); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string bytes = good;
        d.apply(bytes);
        const MoCatalog catalog(bytes);
        EXPECT_EQ(catalog.size(), 0u);
        EXPECT_EQ(catalog.find("", "That is correct. Well done!"), "");

        // The same bytes as the catalog in use: one damaged place costs all texts, and the program
        // falls back to English, placeholders still filled in.
        platform::useCatalog(MoCatalog(bytes));
        EXPECT_EQ(platform::tr("That is correct. Well done!"), "That is correct. Well done!");
        EXPECT_EQ(platform::trFormat("What is %1 * %2", "4", "7"), "What is 4 * 7");
    }
    // Leaves no catalog in use for the tests that follow.
    platform::useCatalog({});
}

TEST(Translation, textsComeFromTheCatalogInUse_andTheEnglishWhereItHasNone)
{
    platform::useCatalog(MoCatalog(fixture()));
    // The arguments keep their numbers, and the translation decides where they stand: 4 is %1 and
    // 7 is %2, so 7 comes first.
    EXPECT_EQ(platform::trFormat("What is %1 * %2", "4", "7"), "Wie viel ist 7 \u00B7 4?");
    EXPECT_EQ(platform::trFormat("%1 times table score is %2.", "7", "-2"), "Punkte der 7er-Reihe: -2.");
    EXPECT_EQ(platform::trContext("multiplication sign as spoken", "times"), "mal");
    EXPECT_EQ(platform::trContext("a button that closes a window", "Close"), "Schlie\u00DFen");
    // An entry with an empty translation and a text without an entry both give the English.
    EXPECT_EQ(platform::tr("No answer given"), "No answer given");
    EXPECT_EQ(platform::tr("Save and Exit"), "Save and Exit");
    EXPECT_EQ(platform::trFormat("Zorvels from %1", "www.example.com"), "Zorvels from www.example.com");

    // The generation changes when another catalog is put to use, so whoever keeps translated texts
    // can tell that they are out of date. Only the difference is checked, not a particular number.
    const std::uint64_t generation = platform::catalogGeneration();
    platform::useCatalog({});
    EXPECT_NE(platform::catalogGeneration(), generation);
    EXPECT_EQ(platform::trFormat("What is %1 * %2", "4", "7"), "What is 4 * 7");
    EXPECT_EQ(platform::trContext("a button that closes a window", "Close"), "Close");
}

TEST(FormatText, putsEachArgumentAtItsPlaceholder)
{
    struct Case {
        const char* name;
        const char* pattern;
        // The list does not own its elements; they live as long as the array of cases, which is
        // initialised directly from the braces below.
        std::initializer_list<std::string_view> arguments;
        const char* text;
    };
    // Digits after % are read together: "%10" is the tenth argument, and "%12" with two arguments
    // stays as it is and does not become "a2". An inserted argument is not searched for
    // placeholders, so "%1 and %2" with "%2" and "b" gives "%2 and b".
    const Case cases[] = {
        {"inOrder", "What is %1 * %2", {"4", "7"}, "What is 4 * 7"},
        {"reordered", "%2 \u00B7 %1?", {"4", "7"}, "7 \u00B7 4?"},
        {"repeated", "%1, %1", {"a"}, "a, a"},
        {"argumentsAreNotReadAgain", "%1 and %2", {"%2", "b"}, "%2 and b"},
        {"withoutItsArgument", "%3 and %1", {"a"}, "%3 and a"},
        {"noPlaceholderAtAll", "100% sure, % 1, %%, %", {"a"}, "100% sure, % 1, %%, %"},
        {"zeroIsNone", "%0%1", {"a"}, "%0a"},
        {"twoDigits", "%10|%1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten|1"},
        {"twoDigitsWithoutTheirArgument", "%12", {"a", "b"}, "%12"},
        {"emptyArgument", "[%1]", {""}, "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::formatText(c.pattern, c.arguments), c.text) << c.name;
}

}  // namespace
}  // namespace trevnik
