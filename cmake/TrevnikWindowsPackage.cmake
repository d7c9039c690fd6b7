# What a Windows player or a school gets: Trevnik-<version>-win64.zip, the
# program and the licences of what it carries, and beside it the Windows
# Installer package of the same files, both from `--target package`, both
# holding the program signed when the maker's certificate is given
# (packaging/windows/).
install(TARGETS Trevnik RUNTIME DESTINATION .)
install(FILES assets/fonts/README.md RENAME FONTS.md DESTINATION .)
install(FILES assets/fonts/OFL-Quicksand.txt assets/fonts/OFL-Liberation.txt assets/fonts/LICENSE-Liberation.txt
        assets/fonts/GPL-2.txt DESTINATION licences)

# Needed only by the package target, which says so when it is missing.
find_program(TREVNIK_WIXL wixl)
set(TREVNIK_SIGN_CERT "" CACHE FILEPATH "Maker's code-signing certificate (PEM) for the Windows packages")
set(TREVNIK_SIGN_KEY "" CACHE FILEPATH "Its private key (PEM)")
set(TREVNIK_SIGN_TIMESTAMP "" CACHE STRING "Timestamp server for the signatures, if any")

# Windows Installer compares only the first three fields of a version.
set(patch "${PROJECT_VERSION_PATCH}")
if(patch STREQUAL "")
    set(patch 0)
endif()
set(TREVNIK_MSI_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch}")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "Trevnik-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# The debugging information stays in the build folder.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/package-pre.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/windows/package-post.cmake)
set(CPACK_TREVNIK_CMAKE "${CMAKE_COMMAND}")
set(CPACK_TREVNIK_WIXL "${TREVNIK_WIXL}")
set(CPACK_TREVNIK_ICON "${PROJECT_SOURCE_DIR}/assets/icon.ico")
set(CPACK_TREVNIK_MSI_VERSION "${TREVNIK_MSI_VERSION}")
set(CPACK_TREVNIK_MAKER "${TREVNIK_COPYRIGHT_HOLDER}")
set(CPACK_TREVNIK_MAKER_WEB "http://${TREVNIK_MAKER_WEB}/")
set(CPACK_TREVNIK_MAKER_EMAIL "${TREVNIK_MAKER_EMAIL}")
set(CPACK_TREVNIK_SIGN_CERT "${TREVNIK_SIGN_CERT}")
set(CPACK_TREVNIK_SIGN_KEY "${TREVNIK_SIGN_KEY}")
set(CPACK_TREVNIK_SIGN_TIMESTAMP "${TREVNIK_SIGN_TIMESTAMP}")
include(CPack)
