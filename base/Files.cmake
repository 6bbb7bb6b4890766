# target_sources(base PRIVATE ...) for this group
target_sources(base PRIVATE FileNameCodec.cpp FileSystem.cpp FileMove.cpp SpecialFolders.cpp)
target_link_libraries(base PUBLIC Qt6::Core)
