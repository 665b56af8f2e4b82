# Shared build helpers: warnings for our own code, libraries per subsystem, tests.

function(q9_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# q9_add_library(<name> SOURCES ... [LIBS ...])
# Every subsystem is one static library whose folder is its public include directory.
function(q9_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
    q9_warnings(${name})
endfunction()

# q9_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s])
# One QtTest executable per area, run headless.
function(q9_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_definitions(${name} PRIVATE Q9_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                                Q9_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    q9_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        TIMEOUT ${T_TIMEOUT})
endfunction()

# q9_man_page(<program target> <help2man include file>)
# The manual page of a program, section 1, made by help2man from the program's own "--help" and
# from the include file beside its code (name, description, files, see also), so the options
# are written in one place; the version is the project's. Installed into man1; the package build compresses it.
# Q9_BUILD_MANPAGES is on when help2man is there; the package build asks for it.
find_program(Q9_HELP2MAN help2man)
if(Q9_HELP2MAN)
    option(Q9_BUILD_MANPAGES "Make the manual pages with help2man" ON)
else()
    option(Q9_BUILD_MANPAGES "Make the manual pages with help2man" OFF)
endif()
if(Q9_BUILD_MANPAGES AND NOT Q9_HELP2MAN)
    message(FATAL_ERROR "Q9_BUILD_MANPAGES needs help2man (apt-get install help2man)")
endif()

function(q9_man_page target include)
    if(NOT Q9_BUILD_MANPAGES)
        return()
    endif()
    set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${Q9_HELP2MAN} --no-info --section=1 --include=${include}
                --version-string=${PROJECT_VERSION} --source=q9-panel
                --output=${page} $<TARGET_FILE:${target}>
        DEPENDS ${target} ${include}
        COMMENT "Writing the manual page ${target}(1)"
        VERBATIM)
    add_custom_target(${target}_man ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
