// Every catalog the build compiles in, found as po/CMakeLists.txt finds them
// (po/*.po), so that a new language is checked as soon as it is added: each
// translates every text of the template, none fuzzy, with the placeholders
// of its English; the program carries it as it is written; and the game's
// question comes out with its numbers where the translation orders them and
// the sign that the screen reader's spoken words look for between them.

#include "Fakes.h"
#include "PoFile.h"
#include "ShippedCatalogs.h"

#include "platform/FileOps.h"
#include "platform/Random.h"
#include "quiz/Game.h"
#include "screens/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace trevnik {
namespace {

namespace fs = std::filesystem;
using testing::PoEntry;
using testing::PoFile;

const std::string kPoFolder = TREVNIK_PO_DIR;

// Every po/*.po, by the name before its first dot, as CMake's NAME_WE.
std::vector<std::string> poLanguages()
{
    std::vector<std::string> languages;
    // Throws if the folder cannot be read, so a wrong path does not pass for an empty list.
    for (const fs::directory_entry& entry : fs::directory_iterator(kPoFolder)) {
        const std::string name = entry.path().filename().string();
        // The length check leaves out a file named just ".po", which would give an empty language,
        // and that means English elsewhere in the tests.
        if (entry.is_regular_file() && name.size() > 3 && name.ends_with(".po"))
            languages.push_back(name.substr(0, name.find('.')));
    }
    // Directory order is unspecified. Sorting lets the list be compared with the built-in one and
    // keeps the test order steady.
    std::sort(languages.begin(), languages.end());
    return languages;
}

// The placeholders %1 to %99 as formatText reads them.
std::set<int> placeholders(const std::string& text)
{
    // A set, because a translation may reorder or repeat placeholders and still use the same ones.
    std::set<int> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%' || !std::isdigit(static_cast<unsigned char>(text[i + 1])))
            continue;
        int number = text[i + 1] - '0';
        // Takes at most two digits: "%12" gives 12, and "%123" gives 12 followed by a plain 3.
        if (i + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 2])))
            number = number * 10 + (text[i + 2] - '0');
        found.insert(number);
    }
    return found;
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, or the loop would not end.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Comparing the sorted lists for equality catches a missing catalog as well as a surplus one. The
// check for emptiness keeps two empty lists from passing.
TEST(ShippedCatalogs, theProgramCarriesACatalogForEachPoFileAndNoOther)
{
    std::vector<std::string> builtIn = testing::shippedLanguages();
    std::sort(builtIn.begin(), builtIn.end());
    EXPECT_FALSE(builtIn.empty());
    EXPECT_EQ(builtIn, poLanguages());
}

// Multiplier 4 at every draw.
class DrawsFour : public platform::RandomGenerator {
public:
    // About 0.318, the middle of the fourth of eleven equal parts of the range from 0 to 1, so
    // float rounding cannot move it into a neighbouring part. The question test asserts that the
    // game makes 4 of it.
    float next() noexcept override { return 3.5f / 11.0f; }
};

// Runs its tests once per language, given as the parameter. The catalog in use is shared by the
// whole process, so TearDown goes back to English even after a failed assertion.
class ShippedCatalog : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { testing::speak(""); }

    std::string language() const { return GetParam(); }
    // Reads the file anew at each call. Callers keep the result in a local, because the entries
    // that find() returns point into it.
    PoFile po() const { return PoFile(kPoFolder + "/" + language() + ".po"); }
};

TEST_P(ShippedCatalog, translatesEveryTextOfTheTemplateWithItsPlaceholders_asTheProgramCarriesIt)
{
    const PoFile translations = po();
    testing::speak(language());
    const std::vector<PoEntry> texts = PoFile(kPoFolder + "/trevnik.pot").messages();
    // With an empty template the loop would check nothing and the test would pass.
    ASSERT_FALSE(texts.empty());
    for (const PoEntry& english : texts) {
        SCOPED_TRACE(language() + ".po: \"" + english.name() + '"');
        const PoEntry* translated = translations.find(english.context, english.msgid);
        if (!translated) {
            // Records the failure and goes on, so that one run lists all the missing texts.
            ADD_FAILURE() << "missing: msgmerge it from the template";
            continue;
        }
        EXPECT_FALSE(translated->fuzzy) << "fuzzy: not used until the mark is removed";
        // Stops the test here because front() is called on this list below.
        ASSERT_FALSE(translated->msgstr.empty());
        for (const std::string& form : translated->msgstr) {
            EXPECT_FALSE(form.empty()) << "not translated";
            EXPECT_EQ(placeholders(form), placeholders(english.msgid)) << '"' << form << '"';
        }
        const std::string carried = english.hasContext ? platform::trContext(english.context, english.msgid)
                                                       : platform::tr(english.msgid);
        // A fuzzy or empty entry has already failed above. Comparing it as well would blame the
        // compiled catalog for a gap in the .po file.
        if (!translated->fuzzy && !translated->msgstr.front().empty()) {
            EXPECT_EQ(carried, translated->msgstr.front()) << "the program's catalog is not the .po file";
        }
    }
}

TEST_P(ShippedCatalog, theQuestionHasTheGamesNumbersWhereTheTranslationPutsThem_andTheSignItsSpokenWordReplaces)
{
    const PoFile translations = po();
    const PoEntry* pattern = translations.find("", "What is %1 * %2");
    const PoEntry* sign = translations.find("multiplication sign as written in the question", "*");
    const PoEntry* word = translations.find("multiplication sign as spoken", "times");
    // These three are dereferenced from here on, so a missing entry has to end the test.
    ASSERT_TRUE(pattern && sign && word);
    ASSERT_FALSE(sign->msgstr.front().empty());
    testing::speak(language());

    testing::ScratchFolder folder;
    DrawsFour random;
    testing::FakeToolkit toolkit;
    testing::FakeForm form(testing::gameControlNames());
    quiz::Game game(toolkit, quiz::Services{platform::systemFileOps(), random, [&] { return folder.path().string(); },
                                            [] { return std::string("Trevnik"); }});
    game.startUp(form);
    game.chooseTable(7);
    // Confirms the fixed draw before the text is examined. The two numbers have to differ, since
    // they are located below by their digits.
    ASSERT_EQ(game.macros().Multiplier, 4);

    // %1 is the multiplier, %2 the table, in whichever order the translation
    // writes them.
    const std::string question = form["LblQuestion"].value;
    // With the English pattern as an example, "What is %1 * %2" becomes "What is 4 * %2" and then
    // "What is 4 * 7".
    EXPECT_EQ(question, replaced(replaced(pattern->msgstr.front(), "%1", "4"), "%2", "7"));
    const auto four = question.find('4');
    const auto seven = question.find('7');
    ASSERT_NE(four, std::string::npos);
    ASSERT_NE(seven, std::string::npos);
    // Takes the text between the numbers whichever comes first. In "What is 4 * 7" they stand at 8
    // and 12, so three characters from 9 are taken: " * ".
    const auto first = std::min(four, seven);
    const std::string between = question.substr(first + 1, std::max(four, seven) - first - 1);
    EXPECT_NE(between.find(sign->msgstr.front()), std::string::npos)
        << "the sign between the numbers of \"" << question << "\" is not \"" << sign->msgstr.front() << '"';

    const auto& controls = screens::mainWindowLayout().controls;
    const auto label = std::find_if(controls.begin(), controls.end(),
                                    [](const ui::ControlSpec& c) { return c.name == "LblQuestion"; });
    ASSERT_NE(label, controls.end());
    // Uses the accessible settings of the real window's label, so this checks that they match the
    // translated sign and not only the English one.
    const std::string spoken = ui::spokenText(label->accessible, question);
    // The written sign must be gone, and the spoken word must stand between spaces so that it does
    // not run into the numbers.
    EXPECT_EQ(spoken.find(sign->msgstr.front()), std::string::npos) << spoken;
    EXPECT_NE(spoken.find(" " + word->msgstr.front() + " "), std::string::npos) << spoken;
    EXPECT_TRUE(toolkit.messages.empty());
}

// The parameters come from the .po files on disk, not from the built-in list. A file that was not
// compiled in therefore fails, because speak() throws for it. languageName turns characters that a
// test name may not contain into underscores.
INSTANTIATE_TEST_SUITE_P(EveryPoFile, ShippedCatalog, ::testing::ValuesIn(poLanguages()),
                         [](const auto& info) { return testing::languageName(info.param); });

}  // namespace
}  // namespace trevnik
