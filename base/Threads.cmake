# target_sources(base PRIVATE ...) for this group
target_sources(base PRIVATE AppState.cpp Clock.cpp DllCommandTable.cpp GuiThread.cpp MessagePump.cpp Thread.cpp)
target_link_libraries(base PUBLIC Qt6::Core)
