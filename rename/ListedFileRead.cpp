#include "rename/ListedFileRead.h"

#include "controls/MainWindowAccess.h"

ListedFileRead::ListedFileRead(const CWString& folder, const CWString& name) {
    m_result = MainWindowPointer ? MainWindowPointer->OpenListedFolder(folder, m_folder) : m_folder.Open(folder);
    if (!m_result.Ok()) {
        return;
    }
    FileIdentity entry;
    if (MainWindowPointer && MainWindowPointer->ListedEntry(folder, name.View(), entry)) {
        m_result = m_folder.IsListedEntry(name.View(), entry);
        if (!m_result.Ok()) {
            return;
        }
    }
    m_path = m_folder.EntryPath(name.View());
}
