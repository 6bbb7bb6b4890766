/*
 * Keeps a mutex-guarded map from lower-cased DLL name to a map from function name to DllProc.
 * RestoreDefaults seeds it with every entry of the fixed list from ProgramEntries, each pointing
 * at an empty function. ResolveAll walks that list in order and throws a CRuntimeException for the
 * first DLL or function the maps no longer hold. Register, Unregister and UnregisterDll change the
 * maps between resolutions, and both removals clear the resolved flag. Program gives the
 * process-wide table; other tables can be built separately and reset with RestoreDefaults.
 */
#include "base/DllCommandTable.h"

#include "base/CRuntimeException.h"

namespace {

// Our code calls the platform layer directly; the entries only have to exist
// so start-up finds what the program was built against.
void PlatformStandIn() {}

// Built once, on first use; its order is the order in which ResolveAll checks entries and
// RequiredEntries reports them.
const std::vector<DllCommandTable::Entry>& ProgramEntries() {
    static const std::vector<DllCommandTable::Entry> entries = {
        {u"advapi32.dll", u"CryptCreateHash"},
        {u"advapi32.dll", u"CryptReleaseContext"},
        {u"advapi32.dll", u"CryptGetHashParam"},
        {u"advapi32.dll", u"CryptDestroyHash"},
        {u"advapi32.dll", u"CryptHashData"},
        {u"advapi32.dll", u"CryptAcquireContextW"},
        {u"kernel32.dll", u"CreateThread"},
        {u"kernel32.dll", u"CloseHandle"},
        {u"kernel32.dll", u"FreeLibrary"},
        {u"kernel32.dll", u"LoadLibraryW"},
        {u"kernel32.dll", u"GetLogicalDriveStringsA"},
        {u"kernel32.dll", u"LCMapStringW"},
        {u"kernel32.dll", u"GetProcAddress"},
        {u"kernel32.dll", u"IsBadCodePtr"},
        {u"kernel32.dll", u"OpenProcess"},
        {u"Psapi.dll", u"GetModuleFileNameExW"},
        {u"shell32.dll", u"DragAcceptFiles"},
        {u"shell32.dll", u"ShellExecuteW"},
        {u"User32.dll", u"KillTimer"},
        {u"User32.dll", u"SetWindowLongW"},
        {u"User32.dll", u"GetWindowLongW"},
        {u"User32.dll", u"CallWindowProcW"},
        {u"User32.dll", u"ChangeWindowMessageFilter"},
        {u"User32.dll", u"GetAsyncKeyState"},
        {u"User32.dll", u"SetTimer"},
        {u"User32.dll", u"GetWindowThreadProcessId"},
        {u"User32.dll", u"ShowWindowAsync"},
        {u"User32.dll", u"SetForegroundWindow"},
    };
    return entries;
}

} // namespace

DllCommandTable::DllCommandTable() {
    RestoreDefaults();
}

DllCommandTable& DllCommandTable::Program() {
    // Created on the first call and shared by every caller after that.
    static DllCommandTable table;
    return table;
}

const std::vector<DllCommandTable::Entry>& DllCommandTable::RequiredEntries() {
    return ProgramEntries();
}

std::u16string DllCommandTable::DllKey(std::u16string_view dll) {
    std::u16string key(dll);
    for (char16_t& unit : key) {
        // Only ASCII A–Z are folded, so "User32.dll" and "user32.DLL" share the key "user32.dll";
        // every other unit is kept as it is.
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
    }
    return key;
}

void DllCommandTable::Register(std::u16string_view dll, std::u16string_view function, DllProc proc) {
    std::lock_guard lock(m_mutex);
    // A second registration of the same pair replaces the first; m_resolved is left unchanged.
    m_dlls[DllKey(dll)][std::u16string(function)] = proc;
}

bool DllCommandTable::Unregister(std::u16string_view dll, std::u16string_view function) {
    std::lock_guard lock(m_mutex);
    auto found = m_dlls.find(DllKey(dll));
    if (found == m_dlls.end())
        return false;
    // The transparent comparator lets the string_view be looked up without building a string.
    auto entry = found->second.find(function);
    if (entry == found->second.end())
        return false;
    // The DLL's map may be left empty: HasDll then reports false, while ResolveAll still reports
    // the missing function rather than the DLL.
    found->second.erase(entry);
    m_resolved = false;
    return true;
}

bool DllCommandTable::UnregisterDll(std::u16string_view dll) {
    std::lock_guard lock(m_mutex);
    if (m_dlls.erase(DllKey(dll)) == 0)
        return false;
    m_resolved = false;
    return true;
}

DllProc DllCommandTable::Find(std::u16string_view dll, std::u16string_view function) const {
    std::lock_guard lock(m_mutex);
    auto found = m_dlls.find(DllKey(dll));
    if (found == m_dlls.end())
        return nullptr;
    auto entry = found->second.find(function);
    return entry == found->second.end() ? nullptr : entry->second;
}

bool DllCommandTable::HasDll(std::u16string_view dll) const {
    std::lock_guard lock(m_mutex);
    auto found = m_dlls.find(DllKey(dll));
    return found != m_dlls.end() && !found->second.empty();
}

void DllCommandTable::ResolveAll() {
    std::lock_guard lock(m_mutex);
    // Cleared before checking, so a throw leaves the table unresolved.
    m_resolved = false;
    for (const Entry& entry : ProgramEntries()) {
        auto found = m_dlls.find(DllKey(entry.dll.View()));
        if (found == m_dlls.end()) {
            CWString text(u"载入运行时所需要的外部动态链接库文件\"");
            text += entry.dll.View();
            text += u"\"失败!";
            throw CRuntimeException(std::move(text));
        }
        auto function = found->second.find(entry.function.View());
        // A registration holding a null proc counts as missing.
        if (function == found->second.end() || function->second == nullptr) {
            CWString text(u"在外部动态链接库\"");
            text += entry.dll.View();
            text += u"\"中未找到所需要的输出函数\"";
            text += entry.function.View();
            text += u"\"!";
            throw CRuntimeException(std::move(text));
        }
    }
    m_resolved = true;
}

bool DllCommandTable::IsResolved() const {
    std::lock_guard lock(m_mutex);
    return m_resolved;
}

void DllCommandTable::RestoreDefaults() {
    std::lock_guard lock(m_mutex);
    // Also drops registrations made for names outside the required list.
    m_dlls.clear();
    m_resolved = false;
    for (const Entry& entry : ProgramEntries())
        m_dlls[DllKey(entry.dll.View())][std::u16string(entry.function.View())] = &PlatformStandIn;
}
