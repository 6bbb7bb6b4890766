# rg_add_test(...) lines for this group
rg_add_test(test_base_files SOURCES test_files.cpp LIBS base LABELS base)
rg_add_test(test_base_user_folders SOURCES test_user_folders.cpp LIBS base LABELS base)
rg_add_mount_test(test_base_files_mounts SOURCES test_files_mounts.cpp LIBS base LABELS base)
rg_add_test(test_base_listing_order SOURCES test_listing_order.cpp LIBS base LABELS base)
rg_add_test(test_base_folder_road SOURCES test_folder_road.cpp LIBS base LABELS base)
