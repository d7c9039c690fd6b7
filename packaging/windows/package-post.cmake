# CPack runs this once the ZIP is made: the Windows Installer package of the
# same files goes beside it, signed when the ZIP's program was.
include("${CMAKE_CURRENT_LIST_DIR}/signing.cmake")
if(NOT CPACK_TREVNIK_WIXL)
    message(FATAL_ERROR "wixl is missing, so the Windows Installer package cannot be made: "
                        "tools/install-deps.sh wixl msitools, then configure again")
endif()
set(msi "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.msi")
execute_process(
    COMMAND "${CPACK_TREVNIK_CMAKE}" "-DWIXL=${CPACK_TREVNIK_WIXL}" "-DWXS=${CMAKE_CURRENT_LIST_DIR}/Trevnik.wxs"
            "-DFILES=${CPACK_TEMPORARY_DIRECTORY}" "-DICON=${CPACK_TREVNIK_ICON}"
            "-DVERSION=${CPACK_TREVNIK_MSI_VERSION}" "-DMAKER=${CPACK_TREVNIK_MAKER}"
            "-DMAKER_WEB=${CPACK_TREVNIK_MAKER_WEB}" "-DMAKER_EMAIL=${CPACK_TREVNIK_MAKER_EMAIL}"
            "-DOUTPUT=${msi}" -P "${CMAKE_CURRENT_LIST_DIR}/make-msi.cmake"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the Windows Installer package was not made")
endif()
trevnik_sign_if_asked("${msi}")
message(STATUS "CPack: - package: ${msi} generated.")
