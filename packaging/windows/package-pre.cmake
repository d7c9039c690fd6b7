# CPack runs this once the ZIP's files are staged and before it packs them:
# the program is signed there, so that the ZIP and the Windows Installer
# package hold the signed one.
include("${CMAKE_CURRENT_LIST_DIR}/signing.cmake")
trevnik_sign_if_asked("${CPACK_TEMPORARY_DIRECTORY}/Trevnik.exe")
