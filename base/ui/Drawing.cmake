# target_sources(base_ui PRIVATE ...) for this group
