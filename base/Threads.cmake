# target_sources(base PRIVATE ...) for this group
target_sources(base PRIVATE AppState.cpp Clock.cpp DllCommandTable.cpp GuiThread.cpp LimitedChild.cpp Confinement.cpp MessagePump.cpp ProgressReporter.cpp
                            Thread.cpp)
target_link_libraries(base PUBLIC Qt6::Core)
# Cursor and key state, thread timers, window geometry for the core library; the cursor needs Qt's GUI module.
target_sources(base PRIVATE InputState.cpp ThreadTimer.cpp WindowGeometry.cpp)
target_link_libraries(base PRIVATE Qt6::Gui)
