# The hardening Debian gives its own packages (dpkg-buildflags with
# hardening=+all): position-independent executables, the stack protector,
# fortified libc calls, format-string checks, and relocations made read-only
# once all are bound at start; and the stack clash protection, where the
# compiler has it. No control-flow protection: Debian 12's C start-up files
# lack its marks, so no program linked there can have it. On by default on
# Linux, since the Debian package is made from an ordinary build.
if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    option(TREVNIK_HARDEN "Build with Debian's hardening flags" ON)
endif()

if(TREVNIK_HARDEN AND NOT WIN32)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    include(CheckPIESupported)
    check_pie_supported()
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-fstack-clash-protection TREVNIK_HAVE_STACK_CLASH_PROTECTION)
    if(TREVNIK_HAVE_STACK_CLASH_PROTECTION)
        add_compile_options(-fstack-clash-protection)
    endif()
    # The fortified calls need the optimiser, and glibc warns without it.
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
