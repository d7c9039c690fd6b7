/*
 * Works out the user's languages from the locale variables. userLanguages hands the process
 * environment to posixLanguages, which settles on one locale first and then lets LANGUAGE replace
 * it unless that locale is C or POSIX.
 */
#include "platform/posix/PosixLanguage.h"

#include "platform/Language.h"

#include <cstdlib>
#include <string_view>

namespace trevnik::platform {

namespace posix {

namespace {

std::string_view variable(const Environment& environment, const char* name)
{
    // The view borrows the environment's string, which must stay valid until posixLanguages copies
    // it.
    const char* value = environment(name);
    return value ? std::string_view(value) : std::string_view();
}

// C.UTF-8 too, as Debian's C library treats it.
bool isCLocale(std::string_view locale)
{
    // Without a dot, find gives npos and the whole name is kept.
    const std::string_view base = locale.substr(0, locale.find('.'));
    return base == "C" || base == "POSIX";
}

}  // namespace

std::vector<std::string> posixLanguages(const Environment& environment)
{
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = variable(environment, name);
        if (!locale.empty())
            break;
    }
    if (locale.empty())
        locale = "C";
    std::vector<std::string> languages;
    if (!isCLocale(locale)) {
        std::string_view list = variable(environment, "LANGUAGE");
        // Keeps the list's order and skips empty items: "de::fr" gives de, then fr.
        while (!list.empty()) {
            const auto colon = list.find(':');
            const std::string_view item = list.substr(0, colon);
            if (!item.empty())
                languages.emplace_back(item);
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    // The result thus always holds at least one language.
    if (languages.empty())
        languages.emplace_back(locale);
    return languages;
}

}  // namespace posix

std::vector<std::string> userLanguages()
{
    return posix::posixLanguages([](const char* name) { return std::getenv(name); });
}

}  // namespace trevnik::platform
