# rg_add_test(...) lines for this group
rg_add_test(test_base_codepage SOURCES test_codepage.cpp LIBS base LABELS base)
rg_add_test(test_base_regex SOURCES test_regex.cpp LIBS base LABELS base)
rg_add_test(test_base_digest SOURCES test_digest.cpp LIBS base LABELS base)
rg_add_test(test_base_digest_lazy SOURCES test_digest_lazy.cpp LIBS base LABELS base)
