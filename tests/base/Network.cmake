# rg_add_test(...) lines for this group
rg_add_test(test_base_http SOURCES test_http.cpp LIBS base LABELS base)
