# rg_add_test(...) lines for this group
rg_add_test(test_base_ui_windows SOURCES test_windows.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
rg_add_test(test_base_ui_application SOURCES test_application.cpp LIBS base_ui Qt6::Widgets LABELS base_ui)
# Message boxes on a real X server: Chinese buttons, answered by a click.
find_package(Qt6 REQUIRED COMPONENTS Test)
rg_add_x11_test(test_base_ui_message_box_x11 SOURCES test_message_box_x11.cpp LIBS base_ui Qt6::Widgets Qt6::Test
                LABELS base_ui)
