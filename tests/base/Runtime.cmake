# rg_add_test(...) lines for this group
rg_add_test(test_base_runtime SOURCES test_numbertext.cpp test_random.cpp test_oledate.cpp test_mutex.cpp test_textsplit.cpp test_shownname.cpp LIBS base LABELS base)
