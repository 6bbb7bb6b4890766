#pragma once
// The application frame around a program object: the platform's program
// classes and the run that creates the object from its class record, starts
// it, runs the message loop while its main window lives and deletes it.

#include "base/CBaseObject.h"
#include "base/ui/WinDefs.h"

#include <functional>
#include <vector>

// The root of every program object.
class CUserAppBase : public CBaseObject {
    RG_OBJECT(CUserAppBase, CBaseObject, u"rg_runtime::CUserAppBase")

public:
    void CopyFrom(const CUserAppBase& other) { CBaseObject::CopyFrom(other); }

    // Hook 1: the class records of the platform's basic data types.
    virtual std::vector<const ClassInfo*> BasicTypeClasses() const;
};

// A program object.
class rg_ChengXuLei : public CUserAppBase {
    RG_OBJECT(rg_ChengXuLei, CUserAppBase, u"rg_runtime::rg_ChengXuLei")

public:
    void CopyFrom(const rg_ChengXuLei& other) { CUserAppBase::CopyFrom(other); }
};

// A program object with windows: the frame hands it every message first, its
// idle time and the end of the run.
class rg_ChuangKouChengXuLei : public rg_ChengXuLei {
    RG_OBJECT(rg_ChuangKouChengXuLei, rg_ChengXuLei, u"rg_runtime::rg_ChuangKouChengXuLei")

public:
    void CopyFrom(const rg_ChuangKouChengXuLei& other) { rg_ChengXuLei::CopyFrom(other); }

    // Hook 2: 0 consumes the message; any other value lets it go on.
    virtual int PreFilterMessage(const WindowMessage& message);
    // Hook 3: the result says whether more idle work is wanted.
    virtual int OnIdle(int count);
    // Hook 4: the run ends.
    virtual void OnExit();
};

namespace rg_ui {

// Exit codes of RunProgram besides the message loop's own.
inline constexpr int kExitNotAProgram = -1; // the class record made no CUserAppBase
inline constexpr int kExitStartFailed = 1;  // the start reported failure or made no main window

// The designed client size of a program's main window. Where it would not
// fit the screen's work area at the screen's scale, the display scale is
// lowered (FitDisplayScaleToWorkArea) before the program object is made, so
// every length its windows and controls scale while they are built is
// already at the scale they are drawn at. 0 x 0: no fitting.
struct MainWindowDesign {
    int Width = 0;
    int Height = 0;
};

// Raises the soft limit of open files to the hard one (RaiseOpenFileLimit),
// makes the application, fits the display scale to `design`, creates the
// program object from its class record and calls `start` with it; a result of 0, or no main window with a window
// afterwards, ends the run at once. Otherwise runs the message loop until the
// main window closes. The object's exit hook runs, then the object is deleted.
// A negative result of `start` (the start guard reported a failure) skips the
// loop and the exit hook and becomes the exit code.
int RunProgram(int argc, char** argv, const ClassInfo& programClass, const std::function<int(CUserAppBase&)>& start,
               MainWindowDesign design = {});

// The program object of the current run, or nullptr.
CUserAppBase* GetProgramObject() noexcept;

} // namespace rg_ui
