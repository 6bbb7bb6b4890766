// The program's own start (main.cpp's path: the program object, the DLL
// commands, the settings, the main window) that reports the moment its main
// window's first frame was painted, keeps its icon cache as the program's
// close does, then quits. Prints one line:
//   first-paint <CLOCK_MONOTONIC ns> <VmRSS kB>
// bench/compare_startup.sh runs it beside bench_empty_qt_window.
#include "base/ui/Application.h"
#include "base/ui/ProgramFrame.h"
#include "base/ui/ScreenCapture.h"
#include "bench/FirstPaintReport.h"
#include "controls/SvgIcons.h"
#include "mainwindow/rg_startup_class.h"

int main(int argc, char** argv) {
    return rg_ui::RunProgram(
        argc, argv, rg_startup_class::StaticClassInfo(),
        [](CUserAppBase& object) {
            auto& program = static_cast<rg_startup_class&>(object);
            const int result = RunProgramStart(program);
            if (result > 0) {
                rg_ui::CallAfterFirstPaint(program.MainWindow, [] {
                    ReportFirstPaint();
                    // What the program keeps at its close: the next start finds
                    // its icons rendered, as a user's second start does.
                    SaveIconCache();
                    rg_ui::CApplication::Instance()->Quit(0);
                });
            }
            return result;
        },
        MainWindowDesignedSize());
}
