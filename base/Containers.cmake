# target_sources(base PRIVATE ...) for this group
target_sources(base PRIVATE Arrays.cpp CBaseObject.cpp CMemBlock.cpp ObjectStream.cpp Records.cpp Sets.cpp)
