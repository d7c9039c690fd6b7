cmake_minimum_required(VERSION 3.25)
# Extracts the template of the translations from the sources:
#   cmake -DXGETTEXT=/usr/bin/xgettext -DOUTPUT=po/trevnik.pot -P po/MakeTemplate.cmake
# With -DCOMPARE=po/trevnik.pot it fails when OUTPUT differs from that file
# but for the POT-Creation-Date line.
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT XGETTEXT OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DXGETTEXT=<xgettext> -DOUTPUT=<file> [-DCOMPARE=<file>] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

# The program's own code, in a fixed order so that the same sources give the
# same template; tests, benchmarks and build tools show no text to a player.
set(sources main.cpp)
foreach(folder platform ui quiz desktop screens)
    file(GLOB_RECURSE found RELATIVE "${root}" "${root}/${folder}/*.cpp" "${root}/${folder}/*.h")
    list(APPEND sources ${found})
endforeach()
list(SORT sources)

# File names without line numbers, so that code moved in a file leaves the
# template as it is.
set(common --force-po --add-location=file --from-code=UTF-8 --package-name=Trevnik --output=${OUTPUT})
execute_process(
    COMMAND "${XGETTEXT}" ${common} --language=C++ --qt --keyword --keyword=tr --keyword=trContext:1c,2
            --keyword=trFormat --flag=trFormat:1:qt-format --add-comments=TRANSLATORS: ${sources}
    WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
# The desktop entry's texts but its Name, which is the program's.
execute_process(
    COMMAND "${XGETTEXT}" ${common} --join-existing --language=Desktop --add-comments=TRANSLATORS: --keyword
            --keyword=GenericName --keyword=Comment --keyword=Keywords packaging/trevnik.desktop.in
    WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND "${XGETTEXT}" ${common} --join-existing --its=po/its/trevnik-metainfo.its
            packaging/trevnik.metainfo.xml.in
    WORKING_DIRECTORY "${root}" COMMAND_ERROR_IS_FATAL ANY)

if(COMPARE)
    file(READ "${OUTPUT}" made)
    file(READ "${COMPARE}" committed)
    foreach(text made committed)
        string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" ${text} "${${text}}")
    endforeach()
    if(NOT made STREQUAL committed)
        message(FATAL_ERROR "${COMPARE} is not the template of the sources (${OUTPUT} is): "
                            "cmake --build <build> --target trevnik_pot, and merge it into the catalogs (po/README.md)")
    endif()
endif()
