# rg_add_test(...) lines for this group
rg_add_test(test_base_containers SOURCES test_containers.cpp LIBS base LABELS base)
