# Build-time settings: the maker's addresses, the five link addresses and the
# copyright holder. The defaults use reserved example domains.
set(TREVNIK_MAKER_WEB "www.example.com" CACHE STRING "Maker's web address, without scheme")
set(TREVNIK_MAKER_EMAIL "play@example.com" CACHE STRING "Maker's e-mail address")
set(TREVNIK_COPYRIGHT_HOLDER "Example Co" CACHE STRING "Copyright holder named in the window")
set(TREVNIK_RETAILER_URL "https://www.example.com/" CACHE STRING "Retailer home page opened by the large sponsor picture")
set(TREVNIK_RETAILER_TAG "trevnik-20" CACHE STRING "Affiliate tag for the retailer")
set(TREVNIK_NETWORK_HOST "click.example.net" CACHE STRING "Affiliate network host of the two small sponsor pictures")
set(TREVNIK_MOB_LINK_ID "1001" CACHE STRING "wglinkid of the left sponsor picture")
set(TREVNIK_MOB_CAMPAIGN_ID "2001" CACHE STRING "wgcampaignid of the left sponsor picture")
set(TREVNIK_WORKS_LINK_ID "1002" CACHE STRING "wglinkid of the right sponsor picture")
set(TREVNIK_WORKS_PROGRAM_ID "3002" CACHE STRING "wgprogramid of the right sponsor picture")
set(TREVNIK_WORKS_CAMPAIGN_ID "2002" CACHE STRING "wgcampaignid of the right sponsor picture")
set(TREVNIK_WORKS_TARGET "https://www.example.org/" CACHE STRING "Retailer address the right sponsor picture leads to")

foreach(id MOB_LINK_ID MOB_CAMPAIGN_ID WORKS_LINK_ID WORKS_PROGRAM_ID WORKS_CAMPAIGN_ID)
    if(NOT TREVNIK_${id} MATCHES "^[0-9]+$")
        message(FATAL_ERROR "TREVNIK_${id} must be a decimal identifier, not '${TREVNIK_${id}}'")
    endif()
endforeach()

set(TREVNIK_LINK_RETAILER "${TREVNIK_RETAILER_URL}?tag=${TREVNIK_RETAILER_TAG}&linkCode=ez")
set(TREVNIK_LINK_MOB "https://${TREVNIK_NETWORK_HOST}/click.html?wglinkid=${TREVNIK_MOB_LINK_ID}&wgcampaignid=${TREVNIK_MOB_CAMPAIGN_ID}")
set(TREVNIK_LINK_WORKS "http://${TREVNIK_NETWORK_HOST}/click.html?wglinkid=${TREVNIK_WORKS_LINK_ID}&wgprogramid=${TREVNIK_WORKS_PROGRAM_ID}&wgcampaignid=${TREVNIK_WORKS_CAMPAIGN_ID}&wgtarget=${TREVNIK_WORKS_TARGET}")
set(TREVNIK_LINK_MAIL "mailto:${TREVNIK_MAKER_EMAIL}")
set(TREVNIK_LINK_WEB "http://${TREVNIK_MAKER_WEB}/")

# Only these fixed addresses ever reach the desktop shell: each must start
# with its scheme, and none may hold characters a shell or an opener could
# read as more than one argument.
function(trevnik_check_link var scheme)
    string(LENGTH "${scheme}" n)
    string(SUBSTRING "${${var}}" 0 ${n} head)
    if(NOT head STREQUAL scheme)
        message(FATAL_ERROR "${var} must start with '${scheme}', not '${${var}}'")
    endif()
    if("${${var}}" MATCHES "[ \t\r\n\"'`<>|;\\\\]")
        message(FATAL_ERROR "${var} holds a character that has no place in an address: '${${var}}'")
    endif()
endfunction()
trevnik_check_link(TREVNIK_LINK_RETAILER "https://")
trevnik_check_link(TREVNIK_LINK_MOB "https://")
trevnik_check_link(TREVNIK_LINK_WORKS "http://")
trevnik_check_link(TREVNIK_LINK_MAIL "mailto:")
trevnik_check_link(TREVNIK_LINK_WEB "http://")

# The sites the three sponsor pictures lead to, as a screen reader names them.
string(REGEX REPLACE "^[a-z]+://([^/:?#]+).*$" "\\1" TREVNIK_RETAILER_SITE "${TREVNIK_RETAILER_URL}")
string(REGEX REPLACE "^[a-z]+://([^/:?#]+).*$" "\\1" TREVNIK_WORKS_SITE "${TREVNIK_WORKS_TARGET}")
set(TREVNIK_MOB_SITE "${TREVNIK_NETWORK_HOST}")

# Strings go into C++ as raw literals; a ')"' inside would end one early.
foreach(v MAKER_WEB MAKER_EMAIL COPYRIGHT_HOLDER LINK_RETAILER LINK_MOB LINK_WORKS LINK_MAIL LINK_WEB
          RETAILER_SITE WORKS_SITE MOB_SITE)
    if("${TREVNIK_${v}}" MATCHES "\\)\"")
        message(FATAL_ERROR "TREVNIK_${v} may not contain ')\"'")
    endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/Settings.h.in
               ${CMAKE_BINARY_DIR}/generated/trevnik/Settings.h @ONLY)
add_library(trevnik_settings INTERFACE)
target_include_directories(trevnik_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
