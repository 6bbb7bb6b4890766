# rg_add_test(...) lines for this group
rg_add_test(test_base_files SOURCES test_files.cpp LIBS base LABELS base)
rg_add_test(test_base_user_folders SOURCES test_user_folders.cpp LIBS base LABELS base)
rg_add_mount_test(test_base_files_mounts SOURCES test_files_mounts.cpp LIBS base LABELS base)
# A writer on a FAT stick before each step of a move's removal.
rg_use_file_steps(test_base_files_mounts)
# Thousands of entries through fusefat, which reads a folder through for each name it looks up.
rg_run_apart(test_base_files_mounts FatStick.ManyEntriesCopiedOrMovedOntoTheStickArriveByteForByteAndLeaveItSound)
rg_add_test(test_base_listing_order SOURCES test_listing_order.cpp LIBS base LABELS base)
rg_add_test(test_base_folder_road SOURCES test_folder_road.cpp LIBS base LABELS base)
# The trash of another file system run once for each step it takes, another user's link put in just before it.
rg_add_mount_test(test_base_trash_steps SOURCES test_trash_steps.cpp LIBS base LABELS base)
rg_use_file_steps(test_base_trash_steps)
# Each act on a listed entry run once for each step it takes, another user's link put in just before it.
rg_add_mount_test(test_base_listed_entry_steps SOURCES test_listed_entry_steps.cpp LIBS base LABELS base)
rg_use_file_steps(test_base_listed_entry_steps)
# A delete for good and a move across file systems run once for each step they take, another user renaming the user's private folder into the hidden name the act took.
rg_add_mount_test(test_base_removal_steps SOURCES test_removal_steps.cpp LIBS base LABELS base)
rg_use_file_steps(test_base_removal_steps)
