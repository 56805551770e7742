# KOLVARAY_SANITIZE: "address,undefined" or "thread" builds everything this project compiles (the core with
# JUCE's modules, the plug-in, the tests and the host tests) with those sanitizers; empty builds without.
# Include before any target is defined.

set(KOLVARAY_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread (empty: none)")
set_property(CACHE KOLVARAY_SANITIZE PROPERTY STRINGS "" "address,undefined" "thread")

if(KOLVARAY_SANITIZE)
    if(NOT KOLVARAY_SANITIZE MATCHES "^(address,undefined|undefined,address|address|undefined|thread)$")
        message(FATAL_ERROR "KOLVARAY_SANITIZE must be address,undefined or thread, not '${KOLVARAY_SANITIZE}'")
    endif()

    # Undefined behaviour stops the program, so a test that meets it fails.
    add_compile_options(-fsanitize=${KOLVARAY_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${KOLVARAY_SANITIZE})

    # The runtime a sanitized program must load first (for a preload list, see cmake/HostTests.cmake).
    if(KOLVARAY_SANITIZE MATCHES "address")
        set(KOLVARAY_SANITIZER_RUNTIME libasan.so)
    elseif(KOLVARAY_SANITIZE STREQUAL "thread")
        set(KOLVARAY_SANITIZER_RUNTIME libtsan.so)
    else()
        set(KOLVARAY_SANITIZER_RUNTIME libubsan.so)
    endif()
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${KOLVARAY_SANITIZER_RUNTIME}
                    OUTPUT_VARIABLE KOLVARAY_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    message(STATUS "Sanitizers: ${KOLVARAY_SANITIZE} (runtime ${KOLVARAY_SANITIZER_RUNTIME})")
endif()
