/*
 * Emulates the Win32 module, window-procedure and drag-acceptance calls on top of the program's
 * DllCommandTable and the window layer. Module handles are counted entries in a locked
 * ModuleTable, and CallDllFunction runs only addresses recorded in its callable set. Setting
 * GWL_WNDPROC stores the procedure in SubclassHost and binds the window's AnyMessage event to
 * DispatchToProcedure, which runs the stored procedure for each message. A procedure that passes a
 * message on through CallWindowProcW with DefaultWindowProcedure reaches LayerWindowProcedure.
 * That sets a thread-local flag telling the dispatcher to let the layer handle the message as
 * usual.
 */
#include "controls/Win32Calls.h"

#include "base/CBaseObject.h"
#include "base/Event.h"
#include "base/ui/CWinControl.h"
#include "base/ui/WinDefs.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace win32 {

namespace {

// ---- Modules --------------------------------------------------------------

struct LoadedModule {
    std::u16string dll;
    int count = 0;
};

// One mutex guards the module map, the callable set and the handle counter. Handles start at
// 0x10000 and only grow, so a freed handle is never handed out again.
struct ModuleTable {
    std::mutex mutex;
    std::unordered_map<std::intptr_t, LoadedModule> modules;
    std::unordered_set<std::intptr_t> callable;
    std::intptr_t nextHandle = 0x10000;
};

// A function-local static is built on its first call, so callers need no set-up order.
ModuleTable& Modules() {
    static ModuleTable table;
    return table;
}

bool SameDllName(std::u16string_view a, std::u16string_view b) {
    return CWString(a).EqualsNoCase(b);
}

std::intptr_t AddressOf(DllProc proc) {
    return reinterpret_cast<std::intptr_t>(proc);
}

// ---- Window procedures ------------------------------------------------------

// Set when a message went back to the layer's own handling.
thread_local bool t_reachedDefault = false;

// The layer's own handling only marks that the message came back; DispatchToProcedure ignores its
// 0 result once it sees the mark.
std::intptr_t LayerWindowProcedure(int, unsigned, std::uintptr_t, std::intptr_t) {
    t_reachedDefault = true;
    return 0;
}

// Owner of the "any window message" bindings of subclassed windows.
class SubclassHost : public CBaseObject {
public:
    std::mutex mutex;
    std::unordered_map<int, std::intptr_t> procedures; // window -> installed procedure
    std::unordered_set<std::intptr_t> known;           // every procedure ever installed
    CEventReceiverHandle receiver{this};
};

SubclassHost& Host() {
    static SubclassHost host;
    return host;
}

// A window that was never subclassed answers DefaultWindowProcedure.
std::intptr_t ProcedureOf(int window) {
    SubclassHost& host = Host();
    std::lock_guard lock(host.mutex);
    const auto found = host.procedures.find(window);
    return found == host.procedures.end() ? DefaultWindowProcedure() : found->second;
}

// Runs the window's procedure first. A message the chain hands back to the
// layer goes on as usual; any other counts as handled (a result of 0 then
// becomes 1, the layer's mark for a consumed message).
int DispatchToProcedure(CBaseObject*, CBaseObject* sender, std::intptr_t, unsigned message, std::uintptr_t wParam,
                        std::intptr_t lParam) {
    const int window = static_cast<CWinControl*>(sender)->GetHandle();
    const std::intptr_t procedure = ProcedureOf(window);
    if (procedure == DefaultWindowProcedure()) {
        return 0;
    }
    // The flag is saved and cleared around the call, then restored. A message sent from inside a
    // procedure, dispatched in a nested call, therefore cannot set or clear the outer message's
    // mark.
    const bool outer = t_reachedDefault;
    t_reachedDefault = false;
    const std::intptr_t result = reinterpret_cast<WindowProcedure>(procedure)(window, message, wParam, lParam);
    const bool reached = t_reachedDefault;
    t_reachedDefault = outer;
    if (reached) {
        return 0;
    }
    // Example: a procedure that returns 0 without calling CallWindowProcW yields 1, so the layer
    // still counts the message as consumed.
    return result != 0 ? static_cast<int>(result) : 1;
}

std::intptr_t ReplaceProcedure(CWinControl& control, std::intptr_t procedure) {
    SubclassHost& host = Host();
    const int window = control.GetHandle();
    std::intptr_t previous = 0;
    {
        std::lock_guard lock(host.mutex);
        const auto found = host.procedures.find(window);
        previous = found == host.procedures.end() ? DefaultWindowProcedure() : found->second;
        host.procedures[window] = procedure;
        host.known.insert(procedure);
    }
    // The event is bound only while the window still had the layer's handling. Later replacements
    // just change the map entry that DispatchToProcedure reads for each message. Binding runs
    // after the lock is released.
    if (previous == DefaultWindowProcedure()) {
        control.AnyMessage.Bind(&DispatchToProcedure, host.receiver);
        control.AttachListener();
    }
    return previous;
}

// Adapts SetWindowLongW to the five-argument DllFunction form so that dynamic DLL calls can reach
// it; the last two arguments are ignored.
std::intptr_t StandInSetWindowLong(std::intptr_t window, std::intptr_t index, std::intptr_t value, std::intptr_t,
                                   std::intptr_t) {
    return SetWindowLongW(static_cast<int>(window), static_cast<int>(index), value);
}

std::intptr_t StandInGetWindowLong(std::intptr_t window, std::intptr_t index, std::intptr_t, std::intptr_t,
                                   std::intptr_t) {
    return GetWindowLongW(static_cast<int>(window), static_cast<int>(index));
}

} // namespace

void RegisterDllFunction(std::u16string_view dll, std::u16string_view function, DllFunction proc) {
    const auto entry = reinterpret_cast<DllProc>(proc);
    {
        ModuleTable& table = Modules();
        std::lock_guard lock(table.mutex);
        // The address becomes callable before the program table lists it, and the table call runs
        // outside the lock.
        table.callable.insert(AddressOf(entry));
    }
    DllCommandTable::Program().Register(dll, function, entry);
}

void RegisterWindowFunctions() {
    const auto ensure = [](std::u16string_view function, DllFunction proc) {
        // Registers only when the table's current entry differs, so repeated calls add nothing.
        if (DllCommandTable::Program().Find(u"User32.dll", function) != reinterpret_cast<DllProc>(proc)) {
            RegisterDllFunction(u"User32.dll", function, proc);
        }
    };
    ensure(u"SetWindowLongW", &StandInSetWindowLong);
    ensure(u"GetWindowLongW", &StandInGetWindowLong);
}

std::intptr_t LoadLibraryW(std::u16string_view dll) {
    if (dll.empty() || !DllCommandTable::Program().HasDll(dll)) {
        return 0;
    }
    ModuleTable& table = Modules();
    std::lock_guard lock(table.mutex);
    // Names compare without case. Loading "user32.dll" after "User32.dll" returns the same handle,
    // 0x10000, with its count raised to 2.
    for (auto& [handle, module] : table.modules) {
        if (SameDllName(module.dll, dll)) {
            ++module.count;
            return handle;
        }
    }
    const std::intptr_t handle = table.nextHandle++;
    table.modules.emplace(handle, LoadedModule{std::u16string(dll), 1});
    return handle;
}

DllProc GetProcAddress(std::intptr_t module, std::u16string_view name) {
    std::u16string dll;
    {
        ModuleTable& table = Modules();
        std::lock_guard lock(table.mutex);
        const auto found = table.modules.find(module);
        if (found == table.modules.end()) {
            return nullptr;
        }
        // The name is copied so that the table lookup can run after the lock is released.
        dll = found->second.dll;
    }
    return DllCommandTable::Program().Find(dll, name);
}

int FreeLibrary(std::intptr_t module) {
    ModuleTable& table = Modules();
    std::lock_guard lock(table.mutex);
    const auto found = table.modules.find(module);
    if (found == table.modules.end()) {
        return 0;
    }
    // With a count of 2, the first call leaves 1 and the second erases the entry; a third call
    // then returns 0.
    if (--found->second.count <= 0) {
        table.modules.erase(found);
    }
    return 1;
}

int IsBadCodePtr(std::intptr_t address) {
    ModuleTable& table = Modules();
    std::lock_guard lock(table.mutex);
    // A module handle passes here as well, yet CallDllFunction still refuses it because it is not
    // in the callable set.
    return table.modules.count(address) != 0 || table.callable.count(address) != 0 ? 0 : 1;
}

std::intptr_t CallDllFunction(DllProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
                              std::intptr_t a5) {
    {
        ModuleTable& table = Modules();
        std::lock_guard lock(table.mutex);
        if (!proc || table.callable.count(AddressOf(proc)) == 0) {
            return 0;
        }
    }
    // The call runs without the lock, so the called function may itself use these module functions
    // without deadlocking on the non-recursive mutex.
    return reinterpret_cast<DllFunction>(proc)(a1, a2, a3, a4, a5);
}

std::intptr_t DefaultWindowProcedure() {
    return reinterpret_cast<std::intptr_t>(&LayerWindowProcedure);
}

std::intptr_t GetWindowLongW(int window, int index) {
    CWinControl* control = CWinControl::FromHandle(window);
    if (!control) {
        return 0;
    }
    if (index == GWL_WNDPROC) {
        return ProcedureOf(window);
    }
    if (index == GWL_EXSTYLE) {
        return static_cast<std::intptr_t>(control->GetExStyle());
    }
    return 0;
}

std::intptr_t SetWindowLongW(int window, int index, std::intptr_t value) {
    CWinControl* control = CWinControl::FromHandle(window);
    if (!control) {
        return 0;
    }
    if (index == GWL_WNDPROC) {
        // A procedure value of 0 leaves the window unchanged.
        return value != 0 ? ReplaceProcedure(*control, value) : 0;
    }
    if (index == GWL_EXSTYLE) {
        // The style read before the change is returned as the previous value.
        const std::uint32_t previous = control->GetExStyle();
        control->ModifyExStyle(~0u, static_cast<std::uint32_t>(value));
        return static_cast<std::intptr_t>(previous);
    }
    return 0;
}

std::intptr_t CallWindowProcW(std::intptr_t procedure, int window, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    // DefaultWindowProcedure may always run; any other value must have been installed on some
    // window. The lock ends before the call, so the procedure may call SetWindowLongW.
    if (procedure != DefaultWindowProcedure()) {
        SubclassHost& host = Host();
        std::lock_guard lock(host.mutex);
        if (host.known.count(procedure) == 0) {
            return 0;
        }
    }
    return reinterpret_cast<WindowProcedure>(procedure)(window, message, wParam, lParam);
}

int DragAcceptFiles(int window, int accept) {
    CWinControl* control = CWinControl::FromHandle(window);
    if (!control) {
        return 0;
    }
    control->SetAcceptFiles(accept != 0);
    return 1;
}

// Accepts any message and flag and reports success.
int ChangeWindowMessageFilter(unsigned, int) {
    return 1;
}

} // namespace win32
