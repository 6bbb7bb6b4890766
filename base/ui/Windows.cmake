# Controls, containers, forms, messages, keys, timers, menus, GUI-thread handler, application.
target_sources(base_ui PRIVATE
    CWinContainer.cpp
    CWinControl.cpp
    CWinForm.cpp
    ModalInput.cpp
    DisplayScale.cpp
    KeyMap.cpp
    ProgramFrame.cpp
    TabChain.cpp
    WindowBridge.cpp
    WindowGeometrySource.cpp
    rg_CaiChanLei.cpp
    rg_GaoJiZhuXianChengChuLiQi.cpp
    rg_timer.cpp
)
