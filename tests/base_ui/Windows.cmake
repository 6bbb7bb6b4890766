# rg_add_test(...) lines for this group
rg_add_test(test_base_ui_windows SOURCES test_windows.cpp ui_test_environment.cpp
            LIBS base_ui Qt6::Widgets LABELS base_ui)
rg_add_test(test_base_ui_application SOURCES test_application.cpp LIBS base_ui Qt6::Widgets LABELS base_ui)
