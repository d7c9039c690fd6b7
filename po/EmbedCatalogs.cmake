cmake_minimum_required(VERSION 3.25)
# Writes the C++ file that holds the compiled catalogs' bytes:
#   cmake -DOUTPUT=<file.cpp> -DFOLDER=<folder of the .mo files> -DLANGUAGES=de,fr -P po/EmbedCatalogs.cmake
string(REPLACE "," ";" languages "${LANGUAGES}")
set(arrays "")
set(entries "")
foreach(language IN LISTS languages)
    file(READ "${FOLDER}/${language}.mo" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(MAKE_C_IDENTIFIER "${language}" id)
    string(APPEND arrays "TREVNIK_SELDOM_READ constexpr unsigned char k_${id}[] = {${bytes}};\n")
    string(APPEND entries "    {\"${language}\", {reinterpret_cast<const char*>(k_${id}), sizeof k_${id}}},\n")
endforeach()
if(entries STREQUAL "")
    set(table "constexpr std::span<const BuiltInCatalog> kCatalogs;")
else()
    set(table "const BuiltInCatalog kCatalogs[] = {\n${entries}};")
endif()
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT
"// Generated from po/*.po by po/EmbedCatalogs.cmake.
#include \"platform/BuiltInCatalogs.h\"
#include \"platform/SeldomRead.h\"

namespace trevnik::platform {
namespace {
@arrays@@table@
}  // namespace
std::span<const BuiltInCatalog> builtInCatalogs() noexcept
{
    return kCatalogs;
}
}  // namespace trevnik::platform
")
