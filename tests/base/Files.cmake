# rg_add_test(...) lines for this group
rg_add_test(test_base_files SOURCES test_files.cpp LIBS base LABELS base)
rg_add_test(test_base_user_folders SOURCES test_user_folders.cpp LIBS base LABELS base)
