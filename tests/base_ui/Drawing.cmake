find_package(Qt6 REQUIRED COMPONENTS Test)
rg_add_test(test_base_ui_drawing SOURCES test_drawing.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
rg_add_test(test_base_ui_native_controls SOURCES test_native_controls.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets Qt6::Test LABELS base_ui)
target_compile_definitions(test_base_ui_native_controls PRIVATE RG_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
rg_add_test(test_base_ui_demo_form SOURCES test_demo_form.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
target_compile_definitions(test_base_ui_demo_form PRIVATE RG_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
