// Which catalog the Linux program speaks by, from the environment as gettext
// reads it, with the catalogs de, fr, es, nl, pl and pt_BR built in.

#include "platform/Language.h"
#include "platform/posix/PosixLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace trevnik {
namespace {

// Portuguese is there only with its territory, which lets the cases below tell pt_BR from pt_PT.
const std::vector<std::string_view> kCatalogs{"de", "fr", "es", "nl", "pl", "pt_BR"};

struct Environment {
    const char* name;
    // A name missing here is an unset variable, while one mapped to an empty text is set but
    // empty. The cases need both.
    std::map<std::string, std::string> variables;
    // Empty: English.
    const char* catalog;
};

TEST(Language, theEnvironmentChoosesTheCatalog)
{
    // In sv:pl_PL:de, sv has no catalog, pl_PL falls back to pl, and de is not reached. In
    // en_GB:de English ends the search, although a catalog for de exists. LANGUAGE counts only
    // when the locale is set and is neither C nor POSIX. A list without a match gives English;
    // LANG is not tried after it.
    const Environment environments[] = {
        {"nothingSet", {}, ""},
        {"C", {{"LANG", "C"}}, ""},
        {"POSIX", {{"LC_ALL", "POSIX"}}, ""},
        {"CUtf8", {{"LANG", "C.UTF-8"}}, ""},
        {"americanEnglish", {{"LANG", "en_US.UTF-8"}}, ""},
        {"britishEnglish", {{"LANG", "en_GB.UTF-8"}}, ""},
        {"german", {{"LANG", "de_DE.UTF-8"}}, "de"},
        {"austrianGerman", {{"LANG", "de_AT.UTF-8"}}, "de"},
        {"polish", {{"LANG", "pl_PL.UTF-8"}}, "pl"},
        {"polishWithAModifier", {{"LANG", "pl_PL.UTF-8@x"}}, "pl"},
        {"territoryOfItsOwn", {{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
        {"territoryWithout", {{"LANG", "pt_PT.UTF-8"}}, ""},
        {"noCatalog", {{"LANG", "sv_SE.UTF-8"}}, ""},
        {"emptyIsUnset", {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "fr_FR.UTF-8"}}, "fr"},
        {"lcAllBeforeTheRest", {{"LC_ALL", "nl_NL.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "nl"},
        {"lcMessagesBeforeLang", {{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "de"},
        {"lcAllCOverLang", {{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, ""},
        {"languageFirst", {{"LANGUAGE", "es"}, {"LANG", "de_DE.UTF-8"}}, "es"},
        {"languageListInOrder", {{"LANGUAGE", "sv:pl_PL:de"}, {"LANG", "fr_FR.UTF-8"}}, "pl"},
        {"languageListEmptyItems", {{"LANGUAGE", "::nl"}, {"LANG", "fr_FR.UTF-8"}}, "nl"},
        {"languageListWithoutACatalog", {{"LANGUAGE", "sv:fi"}, {"LANG", "de_DE.UTF-8"}}, ""},
        {"languageEnglishFirst", {{"LANGUAGE", "en_GB:de"}, {"LANG", "de_DE.UTF-8"}}, ""},
        {"emptyLanguage", {{"LANGUAGE", ""}, {"LANG", "de_DE.UTF-8"}}, "de"},
        {"languageIgnoredInC", {{"LANGUAGE", "de"}, {"LANG", "C"}}, ""},
        {"languageIgnoredInCUtf8", {{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}}, ""},
        {"languageIgnoredInPosix", {{"LANGUAGE", "de"}, {"LC_MESSAGES", "POSIX"}}, ""},
        {"languageIgnoredWithoutALocale", {{"LANGUAGE", "de"}}, ""},
        {"languageInEnglishLocale", {{"LANGUAGE", "de"}, {"LANG", "en_US.UTF-8"}}, "de"},
    };
    for (const Environment& e : environments) {
        // Takes the place of getenv: a null pointer for an unset variable, otherwise text owned by
        // the case, which outlives the call.
        const auto variable = [&e](const char* name) -> const char* {
            const auto found = e.variables.find(name);
            return found == e.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(platform::chooseLanguage(platform::posix::posixLanguages(variable), kCatalogs), e.catalog)
            << e.name;
    }
}

TEST(Language, catalogNamesGoFromTheMostSpecific)
{
    using Names = std::vector<std::string>;
    // The codeset is dropped, and the modifier outweighs the territory: pl@x is tried before
    // pl_PL.
    EXPECT_EQ(platform::catalogNames("pl_PL.UTF-8@x"), (Names{"pl_PL@x", "pl@x", "pl_PL", "pl"}));
    EXPECT_EQ(platform::catalogNames("de-DE"), (Names{"de_DE", "de"}));
    // Parts fall away from the end one at a time, and hyphens become the underscores that catalog
    // names use.
    EXPECT_EQ(platform::catalogNames("sr-Latn-RS"), (Names{"sr_Latn_RS", "sr_Latn", "sr"}));
    EXPECT_EQ(platform::catalogNames("nl"), (Names{"nl"}));
    // An empty name yields no candidates at all, rather than one empty candidate.
    EXPECT_EQ(platform::catalogNames(""), Names{});
}

}  // namespace
}  // namespace trevnik
