#pragma once
// The catalogs the program ships, as the build compiled them in from
// po/*.po, and the one a test speaks by.

#include "platform/BuiltInCatalogs.h"
#include "platform/MoCatalog.h"
#include "platform/Translation.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevnik::testing {

// The language of every built-in catalog, "de", "pt_BR"; with English, ""
// before them.
inline std::vector<std::string> shippedLanguages(bool withEnglish = false)
{
    std::vector<std::string> languages;
    if (withEnglish)
        languages.emplace_back();
    for (const platform::BuiltInCatalog& catalog : platform::builtInCatalogs())
        languages.emplace_back(catalog.language);
    return languages;
}

// Puts the built-in catalog of `language` in use; "" is English.
inline void speak(const std::string& language)
{
    if (language.empty()) {
        platform::useCatalog({});
        return;
    }
    for (const platform::BuiltInCatalog& catalog : platform::builtInCatalogs()) {
        if (catalog.language == language) {
            platform::useCatalog(platform::MoCatalog(std::string(catalog.bytes)));
            return;
        }
    }
    throw std::logic_error("no built-in catalog " + language);
}

// For a test's name: "English", "de", "pt_BR".
inline std::string languageName(const std::string& language)
{
    std::string name = language.empty() ? "English" : language;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

}  // namespace trevnik::testing
