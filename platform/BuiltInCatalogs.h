#pragma once
// The catalogs of po/*.po, compiled into the program by po/CMakeLists.txt,
// so that a copy of it anywhere speaks its languages.

#include <span>
#include <string_view>

namespace trevnik::platform {

struct BuiltInCatalog {
    // As the catalog's file is named: "de", "pt_BR".
    std::string_view language;
    // The .mo file's bytes.
    std::string_view bytes;
};

std::span<const BuiltInCatalog> builtInCatalogs() noexcept;

}  // namespace trevnik::platform
