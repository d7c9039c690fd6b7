#pragma once
// The texts a person sees or hears, in the language of the catalog in use.
// Each is written in English where the code uses it, marked with tr(),
// trContext() or trFormat() for xgettext (po/README.md), and looked up here;
// a text the catalog lacks stays English. The program chooses the catalog
// once at start, before any window is made; a test chooses it directly.

#include "platform/MoCatalog.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace trevnik::platform {

// An empty catalog is English: every text as it is written.
void useCatalog(MoCatalog catalog);

// Changes each time a catalog is chosen, so that what was built from the
// texts of one catalog is told apart from what another gives.
std::uint64_t catalogGeneration() noexcept;

std::string tr(std::string_view msgid);
// For a short text that means more than one thing ("Close"), with gettext's
// context to tell them apart.
std::string trContext(std::string_view context, std::string_view msgid);

// `pattern` with each of %1 to %99 replaced by that argument, in one pass, so
// that an argument's own text is never read as a placeholder. A translation
// may put them in another order; one without its argument stays as written.
std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// A sentence with its values in it, as Qt's qt-format writes them: "What
// is %1 * %2". The arguments are strings; numbers are written as digits.
template <typename... Arguments>
std::string trFormat(std::string_view msgid, const Arguments&... arguments)
{
    return formatText(tr(msgid), {std::string_view(arguments)...});
}

}  // namespace trevnik::platform
