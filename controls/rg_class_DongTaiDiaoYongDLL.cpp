/*
 * Wraps one DLL function, looked up by name at run time, as an object that can be copied and
 * streamed. LoadDll fills ModuleHandle, then ResolveFunction reads that handle to fill
 * FunctionAddress and ArgumentCount, then CallFunction makes the call and FreeDll releases the
 * handle, so the steps must run in that order on one object. Copies and loaded objects carry the
 * handle and address as plain numbers and never reload the DLL.
 */
#include "controls/rg_class_DongTaiDiaoYongDLL.h"

#include "base/ObjectStream.h"

void rg_class_DongTaiDiaoYongDLL::CopyFrom(const rg_class_DongTaiDiaoYongDLL& other) {
    CBaseObject::CopyFrom(other);
    ModuleHandle = other.ModuleHandle;
    FunctionAddress = other.FunctionAddress;
    DllName = other.DllName;
    FunctionName = other.FunctionName;
    ArgumentCount = other.ArgumentCount;
}

bool rg_class_DongTaiDiaoYongDLL::Equals(const CBaseObject* other) const {
    const rg_class_DongTaiDiaoYongDLL* o = SameClass(this, other);
    return o && HeaderEquals(*o) && ModuleHandle == o->ModuleHandle && FunctionAddress == o->FunctionAddress &&
           DllName == o->DllName && FunctionName == o->FunctionName && ArgumentCount == o->ArgumentCount;
}

void rg_class_DongTaiDiaoYongDLL::SaveToStream(ObjectStream& s) const {
    s.WriteInt64(ModuleHandle);
    // The pointer is written as a 64-bit integer through intptr_t, and LoadFromStream reverses the
    // cast in the same field order.
    s.WriteInt64(reinterpret_cast<std::intptr_t>(FunctionAddress));
    s.WriteText(DllName.View());
    s.WriteText(FunctionName.View());
    s.WriteInt32(ArgumentCount);
}

void rg_class_DongTaiDiaoYongDLL::LoadFromStream(ObjectStream& s) {
    std::int64_t handle = 0;
    std::int64_t address = 0;
    // A failed read leaves the current value in place instead of zeroing it.
    if (s.ReadInt64(handle)) {
        ModuleHandle = static_cast<std::intptr_t>(handle);
    }
    // An address from a stream is called only if it names a callable function.
    if (s.ReadInt64(address)) {
        FunctionAddress = reinterpret_cast<DllProc>(static_cast<std::intptr_t>(address));
    }
    s.ReadText(DllName);
    s.ReadText(FunctionName);
    s.ReadInt32(ArgumentCount);
}

void rg_class_DongTaiDiaoYongDLL::LoadDll(const CWString& dllName) {
    if (win32::IsBadCodePtr(ModuleHandle) == 1) {
        DllName = dllName;
        // DllName is set before the load, so it keeps the requested name even when the handle
        // comes back 0.
        ModuleHandle = win32::LoadLibraryW(DllName.View());
    }
}

void rg_class_DongTaiDiaoYongDLL::ResolveFunction(const CWString& name, std::int32_t argumentCount) {
    FunctionAddress = win32::GetProcAddress(ModuleHandle, name.View());
    ArgumentCount = argumentCount;
}

std::intptr_t rg_class_DongTaiDiaoYongDLL::CallFunction(std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                                                        std::intptr_t a4, std::intptr_t a5) {
    if (win32::IsBadCodePtr(reinterpret_cast<std::intptr_t>(FunctionAddress)) != 0) {
        return 0;
    }
    // Arguments past the count are not passed: the callee sees zeros there.
    switch (ArgumentCount) {
    case 0:
        return win32::CallDllFunction(FunctionAddress, 0, 0, 0, 0, 0);
    case 1:
        return win32::CallDllFunction(FunctionAddress, a1, 0, 0, 0, 0);
    case 2:
        return win32::CallDllFunction(FunctionAddress, a1, a2, 0, 0, 0);
    case 3:
        return win32::CallDllFunction(FunctionAddress, a1, a2, a3, 0, 0);
    case 4:
        return win32::CallDllFunction(FunctionAddress, a1, a2, a3, a4, 0);
    case 5:
        return win32::CallDllFunction(FunctionAddress, a1, a2, a3, a4, a5);
    default:
        return 0;
    }
}

void rg_class_DongTaiDiaoYongDLL::FreeDll() {
    win32::FreeLibrary(ModuleHandle);
}

std::intptr_t SubclassWindow(int window, win32::WindowProcedure procedure) {
    win32::RegisterWindowFunctions();
    rg_class_DongTaiDiaoYongDLL call;
    call.LoadDll(CWString::Const(u"User32.dll"));
    // SetWindowLongW takes three arguments (window, GWL_WNDPROC index, procedure), so the two
    // trailing arguments of the call below are dropped.
    call.ResolveFunction(CWString::Const(u"SetWindowLongW"), 3);
    const std::intptr_t previous =
        call.CallFunction(window, win32::GWL_WNDPROC, reinterpret_cast<std::intptr_t>(procedure), 0, 0);
    call.FreeDll();
    return previous;
}
