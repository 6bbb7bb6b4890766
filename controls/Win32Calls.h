#pragma once
// The few Win32 calls that the dynamic DLL call and the file drag-and-drop
// make, in our form:
// - a "module" is a DLL name that the program's DllCommandTable knows;
//   LoadLibraryW hands out a counted handle for it, GetProcAddress looks a
//   function up in the table;
// - only functions registered with RegisterDllFunction count as code that
//   can be called with arguments (IsBadCodePtr answers 0 for them), so a
//   dynamic call never goes through a function of another type;
// - a window procedure replaces a window's procedure through the window
//   layer's "any window message" event; DefaultWindowProcedure stands for the
//   layer's own handling, which CallWindowProcW hands a message back to.
// GUI thread only, apart from the module functions.

#include "base/CWString.h"
#include "base/DllCommandTable.h"

#include <cstdint>
#include <string_view>

namespace win32 {

// Arguments and results are pointer-sized, as SetWindowLongPtrW's are.
using DllFunction = std::intptr_t (*)(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
using WindowProcedure = std::intptr_t (*)(int window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr unsigned WM_COPYDATA = 0x004A;
inline constexpr int MSGFLT_ADD = 1;

// Registers a function that dynamic calls may reach, in the program's table.
void RegisterDllFunction(std::u16string_view dll, std::u16string_view function, DllFunction proc);
// Makes sure "User32.dll" "SetWindowLongW" and "GetWindowLongW" are the
// callable functions below (a test may have put the table back to its defaults).
void RegisterWindowFunctions();

// A counted module handle for a DLL the table knows; 0 for any other name.
std::intptr_t LoadLibraryW(std::u16string_view dll);
// The function of a loaded module; nullptr when the handle or the name is unknown.
DllProc GetProcAddress(std::intptr_t module, std::u16string_view name);
// Drops one count of the module; 0 for a handle that is not loaded.
int FreeLibrary(std::intptr_t module);
// 0 for a loaded module handle or a function registered as callable, else 1.
int IsBadCodePtr(std::intptr_t address);
// Calls a callable function with its five arguments; 0 without a call otherwise.
std::intptr_t CallDllFunction(DllProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3, std::intptr_t a4,
                              std::intptr_t a5);

// The value of a window's procedure before anything replaced it.
std::intptr_t DefaultWindowProcedure();
// GWL_WNDPROC and GWL_EXSTYLE; 0 for other indexes or a window that does not exist.
std::intptr_t GetWindowLongW(int window, int index);
// Returns the previous value; 0 (nothing changed) for another index, a
// window that does not exist or a procedure value of 0.
std::intptr_t SetWindowLongW(int window, int index, std::intptr_t value);
// Runs a window procedure that some window was given (or the layer's own
// handling for DefaultWindowProcedure); 0 for any other value.
std::intptr_t CallWindowProcW(std::intptr_t procedure, int window, unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam);
// The window accepts dropped files (WS_EX_ACCEPTFILES); 0 when it does not exist.
int DragAcceptFiles(int window, int accept);
// The desktop delivers drops to every window of the user: nothing to let through.
int ChangeWindowMessageFilter(unsigned message, int flag);

} // namespace win32
