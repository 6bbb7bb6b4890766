# rg_add_fuzz(<name> SOURCES ... LIBS ... CORPUS <dir>)
# A fuzz target defines LLVMFuzzerTestOneInput. With RG_FUZZ (clang) it is
# built as a libFuzzer program; always it is built against a replay main and
# its corpus is replayed as an ordinary test.
function(rg_add_fuzz name)
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE rg_options ${F_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=CST-8;LANG=C.UTF-8")
    if(RG_FUZZ)
        add_executable(${name} ${F_SOURCES})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE rg_options ${F_LIBS})
    endif()
endfunction()
