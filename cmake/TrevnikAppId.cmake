# trevnik_app_id(OUT WEB): the application id, in reverse-DNS form, made from
# the maker's web address: www.example.com gives com.example.Trevnik. It names
# the desktop entry, the icon and the AppStream component, so it must be a
# valid D-Bus well-known name: elements of [A-Za-z0-9_], none beginning with a
# digit, hyphens written as underscores, at most 255 characters. Stops the
# configuration when WEB is not a host name that can make one.
function(trevnik_app_id out web)
    string(TOLOWER "${web}" host)
    set(label "[a-z0-9]([a-z0-9-]*[a-z0-9])?")
    # The last label is the top-level domain, which is never all digits: an
    # address such as 192.0.2.1 names no maker.
    if(NOT host MATCHES "^(${label}\\.)+[a-z]([a-z0-9-]*[a-z0-9])?$")
        message(FATAL_ERROR
            "TREVNIK_MAKER_WEB must be a host name such as www.example.com, without scheme, "
            "port or path, to make the application id from; it is '${web}'")
    endif()
    # www.example.com and example.com are the same maker; www.com is not com.
    if(host MATCHES "^www\\.[^.]+\\.")
        string(SUBSTRING "${host}" 4 -1 host)
    endif()
    string(REPLACE "." ";" labels "${host}")
    list(REVERSE labels)
    set(id "")
    foreach(l IN LISTS labels)
        string(REPLACE "-" "_" l "${l}")
        if(l MATCHES "^[0-9]")
            set(l "_${l}")
        endif()
        string(APPEND id "${l}.")
    endforeach()
    string(APPEND id "Trevnik")
    string(LENGTH "${id}" length)
    if(length GREATER 255)
        message(FATAL_ERROR "The application id made from TREVNIK_MAKER_WEB is longer than 255 characters: '${id}'")
    endif()
    set(${out} "${id}" PARENT_SCOPE)
endfunction()
