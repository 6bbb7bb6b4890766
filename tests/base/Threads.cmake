# rg_add_test(...) lines for this group
rg_add_test(test_base_threads SOURCES test_threads.cpp LIBS base LABELS base)
rg_add_test(test_base_gui_thread SOURCES test_gui_thread.cpp LIBS base Qt6::Gui LABELS base)
# Calls queued to the GUI thread outlive the handler that queued them: a
# reference into an ended frame must fail here, not pass by luck.
set_property(TEST test_base_gui_thread APPEND PROPERTY ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1")
rg_add_test(test_base_wait_with_messages SOURCES test_wait_with_messages.cpp LIBS base LABELS base)
rg_add_test(test_base_thread_timer SOURCES test_thread_timer.cpp LIBS base Qt6::Core LABELS base)
rg_add_test(test_base_progress_reporter SOURCES test_progress_reporter.cpp LIBS base LABELS base)
rg_add_test(test_base_limited_child SOURCES test_limited_child.cpp LIBS base LABELS base)
rg_add_test(test_base_confinement SOURCES test_confinement.cpp LIBS base LABELS base)
# A helper taken over by a fault, confined as the program's helpers are, that
# tries each way out; the confinement tests start it as the program would.
add_executable(escaping_helper escaping_helper.cpp)
target_link_libraries(escaping_helper PRIVATE rg_options base)
add_dependencies(test_base_confinement escaping_helper)
target_compile_definitions(test_base_confinement PRIVATE RG_ESCAPING_HELPER="$<TARGET_FILE:escaping_helper>")
