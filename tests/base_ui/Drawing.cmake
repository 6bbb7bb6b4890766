find_package(Qt6 REQUIRED COMPONENTS Test)
rg_add_test(test_base_ui_drawing SOURCES test_drawing.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
rg_add_test(test_base_ui_native_controls SOURCES test_native_controls.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets Qt6::Test LABELS base_ui)
target_compile_definitions(test_base_ui_native_controls PRIVATE RG_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
rg_add_test(test_base_ui_demo_form SOURCES test_demo_form.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
target_compile_definitions(test_base_ui_demo_form PRIVATE RG_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
# The news icon check over any bytes, as a document and as each embedded picture format.
rg_add_fuzz(fuzz_icon_check SOURCES fuzz_icon_check.cpp LIBS base_ui Qt6::Core
            CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/icon_check)
