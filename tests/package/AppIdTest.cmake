# The application id made from the maker's web address (cmake/TrevnikAppId.cmake).
#   cmake -P tests/package/AppIdTest.cmake
# runs every case below, each in a cmake process of its own, since a refused
# address stops the configuration; with -DWEB=... it prints the id of one.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TrevnikAppId.cmake)

if(DEFINED WEB)
    trevnik_app_id(id "${WEB}")
    message("${id}")
    return()
endif()

# address|id, or address|! where the configuration must stop.
string(REPEAT "a." 127 many)
set(cases
    "www.example.com|com.example.Trevnik"
    "example.org|org.example.Trevnik"
    "WWW.Example.COM|com.example.Trevnik"
    "www.my-maths.co.uk|uk.co.my_maths.Trevnik"
    "4maths.example|example._4maths.Trevnik"
    "www.com|com.www.Trevnik"
    "|!"
    "localhost|!"
    "http://www.example.com|!"
    "www.example.com/trevnik|!"
    "www.example.com:8080|!"
    "192.0.2.1|!"
    "-maths.example|!"
    "maths-.example|!"
    "my maths.example|!"
    "example..com|!"
    "example.com.|!"
    "${many}example|!"
)

set(failures 0)
foreach(case IN LISTS cases)
    string(REGEX REPLACE "\\|.*$" "" web "${case}")
    string(REGEX REPLACE "^.*\\|" "" expected "${case}")
    execute_process(COMMAND ${CMAKE_COMMAND} "-DWEB=${web}" -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(STRIP "${err}" err)
    if(expected STREQUAL "!")
        if(code EQUAL 0 OR NOT err MATCHES "TREVNIK_MAKER_WEB")
            message(SEND_ERROR "'${web}': expected the configuration to stop naming TREVNIK_MAKER_WEB, got '${err}'")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(NOT code EQUAL 0 OR NOT err STREQUAL expected)
        message(SEND_ERROR "'${web}': expected '${expected}', got '${err}' (exit ${code})")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures GREATER 0)
    message(FATAL_ERROR "application id: ${failures} case(s) failed")
endif()
list(LENGTH cases n)
message(STATUS "application id: ${n} addresses checked")
