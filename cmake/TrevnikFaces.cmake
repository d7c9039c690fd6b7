# The program's own faces, which stand in for the Windows fonts the layouts
# name (ui/Faces.cpp names them): each made at build time from a font file
# of Debian's fonts-quicksand, fonts-liberation or fonts-liberation2 by
# assets/fonts/make_face.py, with only the characters the program shows in
# it. A start then reads about 90 kB of faces instead of 460 kB of font
# files, and the shaper copies small tables instead of whole ones.
#
# What each face shows: "typed", printable ASCII, the catalogs' texts and
# what a child types into the answer box, Latin-1; "catalogs", printable
# ASCII and the catalogs' texts; "settings", the copyright line and the
# maker's addresses, and nothing else; "numbers", the counts and scores,
# which are what numberToText writes: digits, sign, point, exponent, and
# "inf" or "nan" for a score beyond a double. The main window's tests check
# every text of every language against the face that draws it.
set(TREVNIK_FACE_SOURCES
    "TrevnikRounded-Bold.ttf|quicksand/Quicksand-Bold.ttf|Trevnik Rounded|Bold|typed"
    "TrevnikNarrow-Regular.ttf|liberation/LiberationSansNarrow-Regular.ttf|Trevnik Narrow|Regular|settings"
    "TrevnikNarrow-Bold.ttf|liberation/LiberationSansNarrow-Bold.ttf|Trevnik Narrow|Bold|numbers"
    "TrevnikSans-Regular.ttf|liberation2/LiberationSans-Regular.ttf|Trevnik Sans|Regular|catalogs")

# The build's Python, Debian's first, whose packages the build scripts use.
find_program(TREVNIK_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(TREVNIK_PYTHON NAMES python3 REQUIRED)

# Makes the faces in `dir` and sets `out_var` to their files.
function(trevnik_make_faces dir out_var)
    execute_process(COMMAND ${TREVNIK_PYTHON} -c "import fontTools.subset"
                    RESULT_VARIABLE no_font_tools OUTPUT_QUIET ERROR_QUIET)
    if(no_font_tools)
        message(FATAL_ERROR "${TREVNIK_PYTHON} cannot import fontTools: tools/install-deps.sh installs python3-fonttools")
    endif()
    set(script ${PROJECT_SOURCE_DIR}/assets/fonts/make_face.py)
    file(GLOB catalogs ${PROJECT_SOURCE_DIR}/po/*.po)
    list(APPEND catalogs ${PROJECT_SOURCE_DIR}/po/trevnik.pot)
    set(made)
    foreach(entry ${TREVNIK_FACE_SOURCES})
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 name)
        list(GET fields 1 source)
        list(GET fields 2 family)
        list(GET fields 3 style)
        list(GET fields 4 shows)
        if(shows STREQUAL "typed")
            set(texts --typed ${catalogs})
        elseif(shows STREQUAL "catalogs")
            set(texts ${catalogs})
        elseif(shows STREQUAL "settings")
            # The copyright sign and the holder, as the game writes the line.
            set(texts --exactly "--text=© ${TREVNIK_COPYRIGHT_HOLDER}" "--text=${TREVNIK_MAKER_WEB}"
                      "--text=${TREVNIK_MAKER_EMAIL}")
        else()
            set(texts --exactly "--text=0123456789+-.e" "--text=inf nan")
        endif()
        set(source /usr/share/fonts/truetype/${source})
        if(NOT EXISTS ${source})
            message(FATAL_ERROR "${source} is missing: tools/install-deps.sh installs it")
        endif()
        add_custom_command(OUTPUT ${dir}/${name}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
            COMMAND ${TREVNIK_PYTHON} ${script} ${source} ${dir}/${name} ${family} ${style}
                    ${texts}
            DEPENDS ${script} ${source} ${catalogs}
            VERBATIM)
        list(APPEND made ${dir}/${name})
    endforeach()
    set(${out_var} ${made} PARENT_SCOPE)
endfunction()
