find_package(Qt6 REQUIRED COMPONENTS Test)
rg_add_test(test_base_ui_drawing SOURCES test_drawing.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
rg_add_test(test_base_ui_native_controls SOURCES test_native_controls.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets Qt6::Test LABELS base_ui)
target_compile_definitions(test_base_ui_native_controls PRIVATE RG_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
# The editor's text as a screen reader is told it, against the page: the
# test brings up an X server and an AT-SPI bus of its own.
rg_add_test(test_base_ui_editor_reader_offsets SOURCES test_editor_reader_offsets.cpp
            ${CMAKE_SOURCE_DIR}/tests/support/XvfbServer.cpp ${CMAKE_SOURCE_DIR}/tests/support/XvfbTestEnvironment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
set_property(TEST test_base_ui_editor_reader_offsets APPEND PROPERTY ENVIRONMENT
             "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-x11.supp")
rg_add_test(test_base_ui_demo_form SOURCES test_demo_form.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
target_compile_definitions(test_base_ui_demo_form PRIVATE RG_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
# The news icon check over any bytes, as a document and as each embedded picture format.
rg_add_fuzz(fuzz_icon_check SOURCES fuzz_icon_check.cpp LIBS base_ui Qt6::Core
            CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/icon_check)
