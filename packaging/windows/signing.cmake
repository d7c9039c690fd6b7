# Signing at package time, for package-pre.cmake and package-post.cmake:
# with the maker's certificate and key (PEM files) named by TREVNIK_SIGN_CERT
# and TREVNIK_SIGN_KEY, in the CMake cache or the environment, a file is
# signed; without them nothing is, and nothing fails.
function(trevnik_sign_if_asked file)
    set(cert "${CPACK_TREVNIK_SIGN_CERT}")
    set(key "${CPACK_TREVNIK_SIGN_KEY}")
    set(timestamp "${CPACK_TREVNIK_SIGN_TIMESTAMP}")
    if(NOT cert)
        set(cert "$ENV{TREVNIK_SIGN_CERT}")
    endif()
    if(NOT key)
        set(key "$ENV{TREVNIK_SIGN_KEY}")
    endif()
    if(NOT timestamp)
        set(timestamp "$ENV{TREVNIK_SIGN_TIMESTAMP}")
    endif()
    if(NOT cert AND NOT key)
        return()
    endif()
    if(NOT EXISTS "${cert}" OR NOT EXISTS "${key}")
        message(FATAL_ERROR "signing needs both TREVNIK_SIGN_CERT and TREVNIK_SIGN_KEY as files: '${cert}', '${key}'")
    endif()
    find_program(osslsigncode osslsigncode)
    if(NOT osslsigncode)
        message(FATAL_ERROR "signing needs osslsigncode: tools/install-deps.sh osslsigncode")
    endif()
    execute_process(
        COMMAND "${CPACK_TREVNIK_CMAKE}" "-DOSSLSIGNCODE=${osslsigncode}" "-DCERT=${cert}" "-DKEY=${key}"
                "-DNAME=Trevnik" "-DURL=${CPACK_TREVNIK_MAKER_WEB}" "-DTIMESTAMP=${timestamp}" "-DFILE=${file}"
                -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sign.cmake"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${file} could not be signed")
    endif()
endfunction()
