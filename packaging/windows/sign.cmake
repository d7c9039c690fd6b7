# Signs a program or a package with the maker's code-signing certificate, in
# place, with SHA-256, the program's name and web address, and a timestamp
# when a server is given.
# cmake -DOSSLSIGNCODE=... -DCERT=cert.pem -DKEY=key.pem -DNAME=... -DURL=...
#       [-DTIMESTAMP=url] -DFILE=file -P sign.cmake
foreach(var OSSLSIGNCODE CERT KEY NAME URL FILE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "sign.cmake needs -D${var}=")
    endif()
endforeach()
set(timestamp)
if(TIMESTAMP)
    set(timestamp -ts "${TIMESTAMP}")
endif()
execute_process(
    COMMAND "${OSSLSIGNCODE}" sign -certs "${CERT}" -key "${KEY}" -h sha256 -n "${NAME}" -i "${URL}" ${timestamp}
            -in "${FILE}" -out "${FILE}.signed"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${FILE}.signed")
    message(FATAL_ERROR "osslsigncode could not sign ${FILE}")
endif()
file(RENAME "${FILE}.signed" "${FILE}")
