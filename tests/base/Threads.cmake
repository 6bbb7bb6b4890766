# rg_add_test(...) lines for this group
rg_add_test(test_base_threads SOURCES test_threads.cpp LIBS base LABELS base)
rg_add_test(test_base_gui_thread SOURCES test_gui_thread.cpp LIBS base Qt6::Gui LABELS base)
rg_add_test(test_base_wait_with_messages SOURCES test_wait_with_messages.cpp LIBS base LABELS base)
rg_add_test(test_base_thread_timer SOURCES test_thread_timer.cpp LIBS base Qt6::Core LABELS base)
rg_add_test(test_base_progress_reporter SOURCES test_progress_reporter.cpp LIBS base LABELS base)
rg_add_test(test_base_limited_child SOURCES test_limited_child.cpp LIBS base LABELS base)
rg_add_test(test_base_confinement SOURCES test_confinement.cpp LIBS base LABELS base)
