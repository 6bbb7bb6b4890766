#include "rename/ListedFileRead.h"

#include "controls/MainWindowAccess.h"

ListedFileRead::ListedFileRead(const CWString& folder, const CWString& name) {
    m_result = MainWindowPointer ? MainWindowPointer->OpenListedFolder(folder, m_folder) : m_folder.Open(folder);
    if (!m_result.Ok()) {
        return;
    }
    FileIdentity entry;
    const bool listed = MainWindowPointer && MainWindowPointer->ListedEntry(folder, name.View(), entry);
    m_result = m_folder.HoldForReading(name.View(), listed ? &entry : nullptr, m_entry);
}
