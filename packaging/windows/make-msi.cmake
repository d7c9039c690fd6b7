# Makes the Windows Installer package from a folder laid out as the ZIP is.
# cmake -DWIXL=... -DWXS=... -DFILES=folder -DICON=icon.ico -DVERSION=x.y.z
#       -DMAKER=... -DMAKER_WEB=... -DMAKER_EMAIL=... -DOUTPUT=file.msi -P make-msi.cmake
foreach(var WIXL WXS FILES ICON VERSION MAKER MAKER_WEB MAKER_EMAIL OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "make-msi.cmake needs -D${var}=")
    endif()
endforeach()
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "the package's version '${VERSION}' is not three numbers, as Windows Installer compares them")
endif()
# wixl finds a source file only by a path relative to where it runs.
file(RELATIVE_PATH icon "${FILES}" "${ICON}")
execute_process(
    COMMAND "${WIXL}" --arch x64 -D "Version=${VERSION}" -D "Maker=${MAKER}" -D "MakerWeb=${MAKER_WEB}"
            -D "MakerEmail=${MAKER_EMAIL}" -D "Files=." -D "Icon=${icon}" -o "${OUTPUT}" "${WXS}"
    WORKING_DIRECTORY "${FILES}"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${OUTPUT}")
    message(FATAL_ERROR "wixl could not make ${OUTPUT}")
endif()
