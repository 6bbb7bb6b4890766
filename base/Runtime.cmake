# target_sources(base PRIVATE ...) for this group
target_sources(base PRIVATE Mutex.h NumberText.cpp OleDate.cpp Random.cpp ShownName.cpp ShownName.h TextSplit.cpp)
