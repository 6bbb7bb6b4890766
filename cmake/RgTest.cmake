# rg_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# Every test runs headless with a pinned time zone and language.
function(rg_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE rg_options ${T_LIBS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=CST-8;LANG=C.UTF-8;LC_ALL=;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
endfunction()

# rg_add_x11_test(<name> SOURCES ... LIBS ... [LABELS ...] [SCREEN WxHxD])
# A test that shows windows as a user sees them: it runs on its own Xvfb
# server with the xcb platform (tests/support/run-on-xvfb.sh), and writes its
# screenshots to RG_ARTIFACT_DIR.
function(rg_add_x11_test name)
    cmake_parse_arguments(T "" "SCREEN" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE rg_options ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE RG_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
    rg_add_x11_test_variant(${name} ${name} SCREEN "${T_SCREEN}" LABELS "${T_LABELS}")
endfunction()

# rg_add_x11_test_variant(<test name> <executable target> [SCREEN WxHxD] [ENVIRONMENT "A=1;B=2"] [LABELS ...])
# Runs an X11 test executable once more with other settings (e.g. a higher DPI).
function(rg_add_x11_test_variant name target)
    cmake_parse_arguments(T "" "SCREEN" "ENVIRONMENT;LABELS" ${ARGN})
    if(NOT T_SCREEN)
        set(T_SCREEN 2560x1440x24)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/support/run-on-xvfb.sh --screen ${T_SCREEN}
                                  $<TARGET_FILE:${target}>)
    get_test_property(${target} LABELS labels)
    if(NOT labels)
        set(labels "${T_LABELS};x11")
    endif()
    set(env "TZ=CST-8;LANG=C.UTF-8;LC_ALL=;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
    list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-x11.supp")
    if(T_ENVIRONMENT)
        list(APPEND env ${T_ENVIRONMENT})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}")
endfunction()

# rg_add_mount_test(<name> SOURCES ... LIBS ... [LABELS ...])
# A test that mounts (tests/support/PrivateMounts.h): it runs in a mount
# namespace of its own with private propagation, so no mount it makes is seen
# outside it, and all go away with the process. Needs root, as CI has.
function(rg_add_mount_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE rg_options ${T_LIBS} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND unshare --mount --propagation private $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES
        RG_MOUNTS ON
        LABELS "${T_LABELS}"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=CST-8;LANG=C.UTF-8;LC_ALL=;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
endfunction()

# rg_run_apart(<test name> <gtest test> ...)
# Runs each named gtest test of a test executable as a ctest test of its own
# (<test name>.<gtest test>) and the rest under the test's own name: a few
# heavy cases then run beside the others, each with a time limit of its own
# that a sanitizer build on a machine loaded several times over stays within.
function(rg_run_apart name)
    get_test_property(${name} ENVIRONMENT env)
    get_test_property(${name} LABELS labels)
    get_test_property(${name} RG_MOUNTS mounts)
    set(excluded "")
    foreach(apart IN LISTS ARGN)
        if(mounts)
            add_test(NAME ${name}.${apart} COMMAND unshare --mount --propagation private $<TARGET_FILE:${name}>)
        else()
            add_test(NAME ${name}.${apart} COMMAND ${name})
        endif()
        set_tests_properties(${name}.${apart} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env};GTEST_FILTER=${apart}"
                             TIMEOUT 1800)
        string(APPEND excluded ":${apart}")
    endforeach()
    string(SUBSTRING "${excluded}" 1 -1 excluded)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};GTEST_FILTER=-${excluded}")
endfunction()

# rg_use_file_steps(<test target>)
# Lets the test count the calls that reach a file by its name (FileSteps.h):
# the program's own calls are caught at link time.
function(rg_use_file_steps target)
    target_link_libraries(${target} PRIVATE rg_file_steps)
    foreach(call open openat mkdir mkdirat rename renameat renameat2 unlink unlinkat rmdir linkat symlink symlinkat
            stat lstat fstatat statx name_to_handle_at readlink readlinkat fchmodat chmod access faccessat opendir
            realpath syscall)
        target_link_options(${target} PRIVATE "LINKER:--wrap=${call}")
    endforeach()
endfunction()
