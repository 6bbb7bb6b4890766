/*
 * Runs one program object through its lifetime. RunProgram creates the object from its class
 * record and publishes it in g_program, where GetProgramObject reads it. It gives a windowed
 * program's three hooks to the application and calls the start callback. It then either runs the
 * message loop or calls the exit hook itself, and deletes the object. The hook defaults below let
 * every message through and ask for no idle work.
 */
#include "base/ui/ProgramFrame.h"

#include "base/NameClaims.h"
#include "base/OpenFileLimit.h"
#include "base/ui/Application.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"

namespace {

// Set only between the object's creation and its deletion in RunProgram; nullptr at every other
// time.
CUserAppBase* g_program = nullptr;

} // namespace

std::vector<const ClassInfo*> CUserAppBase::BasicTypeClasses() const {
    return {&CBaseObject::StaticClassInfo(), &CUserAppBase::StaticClassInfo()};
}

// 1 lets every message go on unfiltered.
int rg_ChuangKouChengXuLei::PreFilterMessage(const WindowMessage&) {
    return 1;
}

// 0 asks for no further idle calls.
int rg_ChuangKouChengXuLei::OnIdle(int) {
    return 0;
}

void rg_ChuangKouChengXuLei::OnExit() {}

namespace rg_ui {

CUserAppBase* GetProgramObject() noexcept {
    return g_program;
}

int RunProgram(int argc, char** argv, const ClassInfo& programClass, const std::function<int(CUserAppBase&)>& start,
               MainWindowDesign design) {
    RaiseOpenFileLimit(); // deep folder walks hold a descriptor per level
    CApplication app(argc, argv);
    if (design.Width > 0 && design.Height > 0)
        FitDisplayScaleToWorkArea(design.Width, design.Height);
    // A class record without a factory counts as not a program, as does a factory that returns
    // null.
    CBaseObject* object = programClass.CreateInstance ? programClass.CreateInstance() : nullptr;
    if (!object)
        return kExitNotAProgram;
    if (!object->IsKindOf<CUserAppBase>()) {
        object->DeleteThis();
        return kExitNotAProgram;
    }
    g_program = static_cast<CUserAppBase*>(object);
    if (object->IsKindOf<rg_ChuangKouChengXuLei>()) {
        auto* windowed = static_cast<rg_ChuangKouChengXuLei*>(object);
        CApplication::Hooks hooks;
        // The hooks hold a raw pointer to the object, so they are cleared before the object is
        // deleted.
        hooks.PreFilter = [windowed](const WindowMessage& message) { return windowed->PreFilterMessage(message); };
        hooks.Idle = [windowed](int count) { return windowed->OnIdle(count); };
        hooks.Exit = [windowed] { windowed->OnExit(); };
        app.SetHooks(std::move(hooks));
    }
    // Empty files a killed run left claiming names on a FAT stick go now.
    SweepNameClaimsOfEndedRuns();
    const int started = start(*g_program);
    // started -3 gives -3 with no loop and no exit hook. started 0 gives kExitStartFailed (1).
    // started 2 gives 1 only when there is no live main window.
    int code = started < 0 ? started : kExitStartFailed;
    if (started > 0 && app.GetMainWindow() && app.GetMainWindow()->HasWindow()) {
        code = app.Run(); // runs the exit hook at its end
    } else if (started >= 0 && object->IsKindOf<rg_ChuangKouChengXuLei>()) {
        static_cast<rg_ChuangKouChengXuLei*>(object)->OnExit();
    }
    // The hooks still hold the object, and the object is deleted next.
    app.SetHooks({});
    // Also after a failed start: its windows must go before the application.
    g_program->DeleteThis();
    g_program = nullptr;
    return code;
}

} // namespace rg_ui
