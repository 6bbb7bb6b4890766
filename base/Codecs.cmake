# target_sources(base PRIVATE ...) for this group
