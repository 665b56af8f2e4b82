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
