/*
 * Starts the program with its startup class, its first routine and the main window's designed
 * size.
 */
#include "base/ui/ProgramFrame.h"
#include "mainwindow/rg_startup_class.h"

int main(int argc, char** argv) {
    return rg_ui::RunProgram(
        argc, argv, rg_startup_class::StaticClassInfo(),
        [](CUserAppBase& program) { return RunProgramStart(static_cast<rg_startup_class&>(program)); },
        MainWindowDesignedSize());
}
