// Which catalog the Windows program speaks by: the user's preferred display
// languages, else the one user interface language, with the catalogs de, fr,
// es, nl, pl and pt_BR built in.

#include "platform/Language.h"
#include "platform/win32/Win32Language.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace trevnik {
namespace {

using platform::win32::UiLanguageSource;

// Runs made-up Windows language settings through win32Languages and chooseLanguage and checks
// which catalog comes out, then asks the real system. chosen() joins the two steps, so the table
// of cases does not depend on the machine's own settings. The last test cannot know the machine's
// languages, so it checks the form of their names and that userLanguages gives the same list.
const std::vector<std::string_view> kCatalogs{"de", "fr", "es", "nl", "pl", "pt_BR"};

std::string chosen(std::vector<std::wstring> preferred, LANGID defaultLanguage)
{
    const UiLanguageSource source{[preferred] { return preferred; }, [defaultLanguage] { return defaultLanguage; }};
    return platform::chooseLanguage(platform::win32::win32Languages(source), kCatalogs);
}

TEST(Win32Language, thePreferredLanguagesChooseTheCatalog_elseTheUiLanguage)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> preferred;
        LANGID defaultLanguage;
        // Empty: English.
        const char* catalog;
    };
    // Swedish has no catalog, so where it is the default, a catalog can come only from the
    // preferred list. In firstWithACatalog sv-SE and fi-FI are passed over and pl-PL wins because
    // it stands before de-DE.
    const LANGID kSwedish = MAKELANGID(LANG_SWEDISH, SUBLANG_SWEDISH);
    // English ends the search although it is not in kCatalogs, and a list that names a language
    // keeps the default out: sv-SE with a German default gives "", not "de".
    const Case cases[] = {
        {"german", {L"de-DE"}, kSwedish, "de"},
        {"swissGerman", {L"de-CH", L"fr-CH"}, kSwedish, "de"},
        {"firstWithACatalog", {L"sv-SE", L"fi-FI", L"pl-PL", L"de-DE"}, kSwedish, "pl"},
        {"territoryOfItsOwn", {L"pt-BR"}, kSwedish, "pt_BR"},
        {"englishBeforeGerman", {L"en-GB", L"de-DE"}, kSwedish, ""},
        {"noCatalog", {L"sv-SE"}, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), ""},
        {"noListUiPolish", {}, MAKELANGID(LANG_POLISH, SUBLANG_POLISH_POLAND), "pl"},
        {"noListUiDutch", {}, MAKELANGID(LANG_DUTCH, SUBLANG_DUTCH), "nl"},
        {"noListUiEnglish", {}, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), ""},
        {"noListUiWithoutACatalog", {}, kSwedish, ""},
        {"emptyNamesAreNoList", {L""}, MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), "fr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chosen(c.preferred, c.defaultLanguage), c.catalog) << c.name;
}

TEST(Win32Language, theSystemNamesTheUsersLanguages)
{
    const std::vector<std::string> languages = platform::win32::win32Languages(platform::win32::systemUiLanguages());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(languages.empty());
    for (const std::string& language : languages) {
        // A language, and perhaps a script and a region: "en-US", "sr-Latn-RS".
        ASSERT_GE(language.size(), 2u) << language;
        // isalpha is undefined for negative values, which a plain char can hold, hence the casts.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(language[0])) &&
                    std::isalpha(static_cast<unsigned char>(language[1])))
            << language;
        EXPECT_EQ(language.find('\0'), std::string::npos) << language;
    }
    EXPECT_EQ(platform::userLanguages(), languages);
}

}  // namespace
}  // namespace trevnik
