#pragma once
// Calls a function of a DLL by name at run time: load the DLL, resolve a
// function by its name with a fixed number of arguments (0 to 5), call it,
// free the DLL. The DLLs and functions are those of the program's
// DllCommandTable (Win32Calls.h); only functions registered as callable are
// ever called. SubclassWindow reaches "SetWindowLongW" of "User32.dll" this
// way to give a window a new procedure.

#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/DllCommandTable.h"
#include "controls/Win32Calls.h"

#include <cstdint>

class rg_class_DongTaiDiaoYongDLL : public CBaseObject {
    RG_OBJECT(rg_class_DongTaiDiaoYongDLL, CBaseObject, u"rg_tarsk_app::rg_class_DongTaiDiaoYongDLL")

public:
    rg_class_DongTaiDiaoYongDLL() = default;

    // The header words and the five fields.
    void CopyFrom(const rg_class_DongTaiDiaoYongDLL& other);
    // Same class, header words and all five fields.
    bool Equals(const CBaseObject* other) const override;
    // The five fields in order; handle and address as 8-byte values.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // Loads the DLL unless the object holds a loaded module already (then
    // neither DllName nor ModuleHandle changes). A DLL the table does not
    // know leaves ModuleHandle at 0.
    void LoadDll(const CWString& dllName);
    // FunctionAddress := the function of that name; the name is not stored.
    void ResolveFunction(const CWString& name, std::int32_t argumentCount);
    // Calls the resolved function with its first ArgumentCount arguments;
    // 0 without a call when nothing callable was resolved or the count is
    // outside 0..5.
    std::intptr_t CallFunction(std::intptr_t a1 = 0, std::intptr_t a2 = 0, std::intptr_t a3 = 0, std::intptr_t a4 = 0,
                               std::intptr_t a5 = 0);
    // FreeLibrary(ModuleHandle); the caller's last step.
    void FreeDll();

    std::intptr_t ModuleHandle = 0;
    DllProc FunctionAddress = nullptr;
    CWString DllName;
    CWString FunctionName; // kept by the copies; nothing fills it
    std::int32_t ArgumentCount = 0;
};

// Gives the window a new procedure and returns the one it replaced, or 0 when
// the call failed (the window then keeps its procedure).
std::intptr_t SubclassWindow(int window, win32::WindowProcedure procedure);
