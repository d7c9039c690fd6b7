# Installing the Linux program (cmake --install): the command trevnik, its
# desktop entry, icons, AppStream metainfo and manual page, the copyright and
# the changelogs; and the Debian package of them (the package target). The
# templates are in packaging/; what they become is in <build>/packaging/.
message(STATUS "Application id: ${TREVNIK_APP_ID}")

set(TREVNIK_DEB_RELEASE 1)
set(TREVNIK_DEB_MAINTAINER "${TREVNIK_COPYRIGHT_HOLDER} <${TREVNIK_MAKER_EMAIL}>")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)

# Each release history starts with this version, so that a new version is
# not shipped under the notes of the last; the metainfo's dates it.
string(REPLACE "." "\\." version_regex "${PROJECT_VERSION}")
file(READ ${packaging}/trevnik.metainfo.xml.in metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]*)\" date=\"(([0-9][0-9][0-9][0-9])-[0-9][0-9]-[0-9][0-9])\"")
    message(FATAL_ERROR "packaging/trevnik.metainfo.xml.in has no release with a date")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/trevnik.metainfo.xml.in: the newest release is ${CMAKE_MATCH_1}, "
                        "the project is ${PROJECT_VERSION}")
endif()
set(TREVNIK_RELEASE_DATE ${CMAKE_MATCH_2})
set(TREVNIK_RELEASE_YEAR ${CMAKE_MATCH_3})
file(STRINGS ${packaging}/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^Trevnik ${version_regex}, ${TREVNIK_RELEASE_DATE}$")
    message(FATAL_ERROR "packaging/changelog must start with 'Trevnik ${PROJECT_VERSION}, ${TREVNIK_RELEASE_DATE}'")
endif()
file(STRINGS ${packaging}/changelog.Debian.in top LIMIT_COUNT 1)
if(NOT top MATCHES "^trevnik \\(${version_regex}-${TREVNIK_DEB_RELEASE}\\) ")
    message(FATAL_ERROR "packaging/changelog.Debian.in must start with an entry for "
                        "trevnik (${PROJECT_VERSION}-${TREVNIK_DEB_RELEASE})")
endif()

# The settings are free text; in XML they are escaped.
foreach(v COPYRIGHT_HOLDER LINK_WEB)
    string(REPLACE "&" "&amp;" text "${TREVNIK_${v}}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(TREVNIK_XML_${v} "${text}")
endforeach()

configure_file(${packaging}/trevnik.desktop.in ${staged}/trevnik.desktop.in @ONLY)
configure_file(${packaging}/trevnik.metainfo.xml.in ${staged}/trevnik.metainfo.xml.in @ONLY)
configure_file(${packaging}/copyright.in ${staged}/copyright @ONLY)
configure_file(${packaging}/trevnik.1.in ${staged}/trevnik.1 @ONLY)
configure_file(${packaging}/changelog ${staged}/changelog COPYONLY)
configure_file(${packaging}/changelog.Debian.in ${staged}/changelog.Debian @ONLY)

# Compressed as Debian compresses them: best, without name or time stamp,
# so that the same sources give the same bytes.
find_program(TREVNIK_GZIP gzip REQUIRED)
set(made)
foreach(file trevnik.1 changelog changelog.Debian)
    add_custom_command(OUTPUT ${staged}/${file}.gz
        COMMAND ${TREVNIK_GZIP} -9nkf ${staged}/${file}
        DEPENDS ${staged}/${file}
        VERBATIM)
    list(APPEND made ${staged}/${file}.gz)
endforeach()

# The icon theme's sizes that menus, panels and software centres ask for,
# scaled from the one drawn icon; none larger than it.
set(icon_sizes 16 22 24 32 48 64 128)
foreach(size IN LISTS icon_sizes)
    set(folder ${staged}/icons/${size}x${size}/apps)
    add_custom_command(OUTPUT ${folder}/${TREVNIK_APP_ID}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND trevnik_icon_scaler ${PROJECT_SOURCE_DIR}/assets/icon.png ${size} ${folder}/${TREVNIK_APP_ID}.png
        DEPENDS trevnik_icon_scaler ${PROJECT_SOURCE_DIR}/assets/icon.png
        VERBATIM)
    list(APPEND made ${folder}/${TREVNIK_APP_ID}.png)
    install(FILES ${folder}/${TREVNIK_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The desktop entry and the metainfo speak every language of po/ too.
string(REPLACE ";" "," po_list "${TREVNIK_PO_FILES}")
foreach(file IN ITEMS desktop metainfo.xml)
    set(mode desktop)
    if(file STREQUAL "metainfo.xml")
        set(mode xml)
    endif()
    add_custom_command(OUTPUT ${staged}/${TREVNIK_APP_ID}.${file}
        COMMAND ${CMAKE_COMMAND} -DMSGFMT=${TREVNIK_MSGFMT} -DMODE=${mode} -DTEMPLATE=${staged}/trevnik.${file}.in
                -DOUTPUT=${staged}/${TREVNIK_APP_ID}.${file} -DPO_FILES=${po_list}
                -P ${PROJECT_SOURCE_DIR}/po/MergeTranslations.cmake
        DEPENDS ${staged}/trevnik.${file}.in ${TREVNIK_PO_FILES} ${PROJECT_SOURCE_DIR}/po/MergeTranslations.cmake
                ${PROJECT_SOURCE_DIR}/po/its/trevnik-metainfo.its ${PROJECT_SOURCE_DIR}/po/its/trevnik-metainfo.loc
        VERBATIM)
    list(APPEND made ${staged}/${TREVNIK_APP_ID}.${file})
endforeach()
add_custom_target(trevnik_install_files ALL DEPENDS ${made})

# The command is lower case, as commands are; the build keeps Trevnik. It
# knows itself installed by the desktop entry installed beside it.
install(PROGRAMS $<TARGET_FILE:Trevnik> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME trevnik)
string(CONFIGURE [[
    # install(PROGRAMS) is never stripped; strip as Debian strips programs.
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@/trevnik"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
]] install_code @ONLY)
install(CODE "${install_code}")

install(FILES ${staged}/${TREVNIK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${TREVNIK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${staged}/trevnik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Named after the package, as Debian names documentation folders.
install(FILES ${staged}/copyright ${staged}/changelog.gz ${staged}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/trevnik)
install(FILES ${packaging}/lintian-overrides RENAME trevnik DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)

# The Debian package: cmake --build <build> --target package makes
# trevnik_<version>-<release>_<arch>.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevnik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${TREVNIK_COPYRIGHT_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${TREVNIK_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "times tables practice for children")
# Read here, as cpack would escape a description file for XML. No double
# quotes: CPackConfig.cmake does not keep them.
file(READ ${packaging}/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TREVNIK_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TREVNIK_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TREVNIK_LINK_WEB}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The face every font falls back on (ui/Faces.h; the program carries the
# faces that stand in for the layouts' Windows fonts); the links open through
# xdg-open, and Qt's own buttons speak the player's language with Qt's
# translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The debugging information stays in the build folder.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
