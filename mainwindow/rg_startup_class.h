#pragma once
// The program object: created first, owns the main window, and its Start sets
// the program-wide texts, loads the settings and creates the main window.
// RunProgramStart runs Start inside the start guard.

#include "base/ui/ProgramFrame.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include <cstdint>
#include <exception>

class rg_startup_class : public rg_ChuangKouChengXuLei {
    RG_OBJECT(rg_startup_class, rg_ChuangKouChengXuLei, u"rg_tarsk_app::rg_startup_class")

public:
    // Stores itself as the program object; makes no window and reads no file.
    rg_startup_class();
    ~rg_startup_class() override;
    rg_startup_class(const rg_startup_class&) = delete;
    rg_startup_class& operator=(const rg_startup_class&) = delete;

    void CopyFrom(const rg_startup_class& other);
    // Only the very same object.
    bool Equals(const CBaseObject* other) const override { return other == this; }

    // Every message goes on.
    int PreFilterMessage(const WindowMessage& message) override;
    int OnIdle(int count) override;
    void OnExit() override;

    // 1 when start-up went through, 0 when the DLL commands did not resolve.
    // Throws what resolving the DLL commands, loading the settings or
    // creating the main window throws.
    std::int32_t Start();

    rg_ZhuChuangKouLei MainWindow;
};

// The one program object; null outside a run.
extern rg_startup_class* ProgramObject;

// Start of the program object inside the start guard: its result, or -1 after
// the guard showed an exception that escaped it.
std::int32_t RunProgramStart(rg_startup_class& program);

// The main window's designed client size, which the run fits the display
// scale to before it makes the program object (rg_ui::RunProgram).
rg_ui::MainWindowDesign MainWindowDesignedSize() noexcept;

// A settings file that is there but could not be read, said in a box with its
// reason (nothing when it was read or there is none).
void ReportSettingsLoadFailure();

// The start guard's two message boxes (owner-less, caption "运行时异常", the
// error icon); the exit code they end the start with.
int OnUnhandledException(const std::exception& error);
