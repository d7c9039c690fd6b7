/*
 * Picks one catalog for the user and puts it in use. useUsersCatalog() hands the system's list to
 * chooseLanguage(), which expands each entry through catalogNames() and returns the first name
 * that exactly equals an available one. An empty result stands for English throughout, and leads
 * to a catalog without texts being installed.
 */
#include "platform/Language.h"

#include "platform/MoCatalog.h"
#include "platform/Translation.h"

#include <algorithm>
#include <utility>

namespace trevnik::platform {

namespace {

bool isEnglish(std::string_view language)
{
    // Only the part before a territory, codeset or modifier counts: "en_GB.UTF-8" is cut to "en",
    // while "eng" stays three letters long and does not match.
    const std::string_view base = language.substr(0, language.find_first_of("_-.@"));
    if (base == "C" || base == "POSIX")
        return true;
    return base.size() == 2 && (base[0] == 'e' || base[0] == 'E') && (base[1] == 'n' || base[1] == 'N');
}

}  // namespace

std::vector<std::string> catalogNames(std::string_view language)
{
    std::string_view modifier;
    // The modifier is taken off before the codeset, since cutting "pl_PL.UTF-8@x" at the dot first
    // would lose "@x" as well.
    if (const auto at = language.find('@'); at != std::string_view::npos) {
        modifier = language.substr(at);
        language = language.substr(0, at);
    }
    // The codeset names no language.
    language = language.substr(0, language.find('.'));
    std::string name(language);
    std::replace(name.begin(), name.end(), '-', '_');

    // "zh_Hans_CN" gives "zh_Hans_CN", "zh_Hans", "zh".
    std::vector<std::string> shorter;
    while (!name.empty()) {
        shorter.push_back(name);
        const auto cut = name.rfind('_');
        if (cut == std::string::npos)
            break;
        name.resize(cut);
    }
    std::vector<std::string> names;
    if (!modifier.empty()) {
        for (const std::string& n : shorter)
            names.push_back(n + std::string(modifier));
    }
    names.insert(names.end(), shorter.begin(), shorter.end());
    return names;
}

std::string chooseLanguage(const std::vector<std::string>& wanted, const std::vector<std::string_view>& available)
{
    for (const std::string& language : wanted) {
        if (language.empty())
            continue;
        if (isEnglish(language))
            return {};
        for (const std::string& name : catalogNames(language)) {
            if (std::find(available.begin(), available.end(), name) != available.end())
                return name;
        }
    }
    return {};
}

std::string useUsersCatalog(std::span<const BuiltInCatalog> catalogs)
{
    std::vector<std::string_view> languages;
    for (const BuiltInCatalog& catalog : catalogs)
        languages.push_back(catalog.language);
    const std::string language = chooseLanguage(userLanguages(), languages);
    MoCatalog chosen;
    for (const BuiltInCatalog& catalog : catalogs) {
        // Without the empty check, a catalog whose language is empty would be chosen for English.
        // If two catalogs share a language, the later one wins.
        if (!language.empty() && catalog.language == language)
            chosen = MoCatalog(std::string(catalog.bytes));
    }
    useCatalog(std::move(chosen));
    return language;
}

}  // namespace trevnik::platform
