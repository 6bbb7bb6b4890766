#pragma once
// The DLL command table in our form: platform functions registered under a
// DLL name and a function name, and the list of entries the program needs.
// Start-up resolves every entry; a missing one raises CRuntimeException.

#include "base/CWString.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A platform function's address, as GetProcAddress hands it out. Call it only
// through the type it was registered with.
using DllProc = void (*)();

class DllCommandTable {
public:
    struct Entry {
        CWConstString dll;
        CWConstString function;
    };

    // A table with the program's entries registered to our stand-ins.
    DllCommandTable();

    // The program-wide table that start-up resolves.
    static DllCommandTable& Program();

    // The entries the program needs, in table order.
    static const std::vector<Entry>& RequiredEntries();

    // DLL names compare without regard to ASCII case, as Windows loads them;
    // function names compare exactly, as GetProcAddress looks them up.
    void Register(std::u16string_view dll, std::u16string_view function, DllProc proc);
    bool Unregister(std::u16string_view dll, std::u16string_view function);
    bool UnregisterDll(std::u16string_view dll);
    DllProc Find(std::u16string_view dll, std::u16string_view function) const;
    // The DLL has at least one registration (what LoadLibraryW finds).
    bool HasDll(std::u16string_view dll) const;

    // Resolves every required entry in table order. Throws CRuntimeException
    // (code -1) with "载入运行时所需要的外部动态链接库文件"<dll>"失败!" for a DLL
    // that is not registered, or "在外部动态链接库"<dll>"中未找到所需要的输出函数"<function>"!"
    // for a missing function, the names as the table gives them.
    void ResolveAll();
    bool IsResolved() const;

    // Back to the registrations of a new table (for tests that removed some).
    void RestoreDefaults();

private:
    using FunctionMap = std::map<std::u16string, DllProc, std::less<>>;

    static std::u16string DllKey(std::u16string_view dll);

    mutable std::mutex m_mutex;
    std::map<std::u16string, FunctionMap, std::less<>> m_dlls; // key: lower-case DLL name
    bool m_resolved = false;
};
