cmake_minimum_required(VERSION 3.25)
# Merges the catalogs' translations into a desktop entry or an AppStream
# metainfo file, as msgfmt does:
#   cmake -DMSGFMT=<msgfmt> -DMODE=desktop|xml -DTEMPLATE=<file> -DOUTPUT=<file>
#         -DPO_FILES=<a.po>,<b.po> -P po/MergeTranslations.cmake
# With no catalog the output is the template, byte for byte, but for the
# translators' notes.
string(REPLACE "," ";" po_files "${PO_FILES}")
# msgfmt reads the catalogs of a folder that names them in its LINGUAS.
set(folder "${OUTPUT}.po")
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")
set(linguas "")
foreach(po IN LISTS po_files)
    get_filename_component(language "${po}" NAME_WE)
    file(COPY "${po}" DESTINATION "${folder}")
    string(APPEND linguas "${language}\n")
endforeach()
file(WRITE "${folder}/LINGUAS" "${linguas}")

if(MODE STREQUAL "desktop")
    set(mode --desktop)
elseif(MODE STREQUAL "xml")
    # The rules of what is translated are po/its/'s.
    set(ENV{GETTEXTDATADIRS} "${CMAKE_CURRENT_LIST_DIR}")
    set(mode --xml -L TrevnikMetaInfo)
else()
    message(FATAL_ERROR "MODE must be desktop or xml, not '${MODE}'")
endif()
# The translators' notes stay in the sources.
file(READ "${TEMPLATE}" text)
string(REGEX REPLACE "(^|\n)# TRANSLATORS:[^\n]*" "" text "${text}")
get_filename_component(name "${TEMPLATE}" NAME)
file(WRITE "${folder}/${name}" "${text}")
execute_process(COMMAND "${MSGFMT}" ${mode} "--template=${folder}/${name}" -d "${folder}" -o "${OUTPUT}"
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${folder}")
