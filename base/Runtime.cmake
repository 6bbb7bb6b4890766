# target_sources(base PRIVATE ...) for this group
target_sources(base PRIVATE Log.cpp Log.h Mutex.h NumberText.cpp OleDate.cpp OpenFileLimit.cpp OpenFileLimit.h Random.cpp
                            ShownName.cpp ShownName.h TextSplit.cpp)
