# Painter, bitmaps, fonts, SVG, native edit/label/link/status bar/rich edit, dialogs, Scintilla host, UI seams.
find_package(Qt6 REQUIRED COMPONENTS Svg PrintSupport DBus)
find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6 REQUIRED)
find_path(QSCINTILLA_INCLUDE_DIR NAMES Qsci/qsciscintilla.h PATH_SUFFIXES x86_64-linux-gnu/qt6 qt6 REQUIRED)
find_path(STB_INCLUDE_DIR NAMES stb/stb_image_write.h REQUIRED)

target_sources(base_ui PRIVATE
    CDrawSurface.cpp
    CWinHyperLink.cpp
    CWinLabel.cpp
    CWinImageList.cpp
    CWinPictureBox.cpp
    CWinStatusBar.cpp
    Dialogs.cpp
    EditorPrinting.cpp
    InstanceLink.cpp
    ImageEncoding.cpp
    NativeFont.cpp
    Resources.cpp
    ScreenCapture.cpp
    Shell.cpp
    SvgDocument.cpp
    SvgHelper.cpp
    TextEditing.cpp
    TooltipStyle.cpp
    UiSeams.cpp
    rg_ChaoJiBianJiKuang.cpp
    rg_HuoHuaDaiMaBianJiKuang.cpp
    rg_WeiTuDuiXiangLei.cpp
    rg_edit_box.cpp
    rg_label7.cpp
    rg_painter.cpp
)
target_include_directories(base_ui SYSTEM PRIVATE ${QSCINTILLA_INCLUDE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(base_ui PRIVATE Qt6::Svg Qt6::PrintSupport Qt6::DBus ${QSCINTILLA_LIBRARY})
