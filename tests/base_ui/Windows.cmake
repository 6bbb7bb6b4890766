# rg_add_test(...) lines for this group
