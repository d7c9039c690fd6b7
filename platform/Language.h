#pragma once
// Which catalog speaks the user's language: the user's languages, most
// wanted first, as the system names them ("pl_PL.UTF-8@x", "de-DE"), matched
// against the languages that have a catalog ("pl", "de"). English, the texts
// as written, where none matches. What the system wants is each system's own
// (posix/, win32/).

#include "platform/BuiltInCatalogs.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevnik::platform {

// The user's languages as the system gives them, most wanted first; empty
// where it wants none, which is English.
std::vector<std::string> userLanguages();

// The names a catalog may have for one of them, most specific first, as
// gettext tries them: "pl_PL.UTF-8@x" gives "pl_PL@x", "pl@x", "pl_PL", "pl";
// Windows' "de-DE" gives "de_DE", "de".
std::vector<std::string> catalogNames(std::string_view language);

// The first of `wanted` with a catalog among `available`, by catalogNames();
// empty for English. "C", "POSIX" and an English language stop the search,
// so that one who asks for English before German gets English.
std::string chooseLanguage(const std::vector<std::string>& wanted, const std::vector<std::string_view>& available);

// Puts in use (platform/Translation.h) the one of `catalogs` that speaks the
// user's language, by userLanguages() and chooseLanguage(), or English; returns
// its language, empty for English. The program does it once at start, before
// any window is made.
std::string useUsersCatalog(std::span<const BuiltInCatalog> catalogs);

}  // namespace trevnik::platform
