/*
 * Opens a listed row's folder and holds its entry for reading, and looks up entries' sizes and
 * times. Both go through the main window's listed folders when a main window exists, and open the
 * folder by its path otherwise.
 */
#include "rename/ListedFileRead.h"

#include "base/OleDate.h"
#include "controls/MainWindowAccess.h"

namespace {

FileResult OpenRowFolder(const CWString& folder, FolderHandle& handle) {
    return MainWindowPointer ? MainWindowPointer->OpenListedFolder(folder, handle) : handle.Open(folder);
}

} // namespace

ListedFileRead::ListedFileRead(const CWString& folder, const CWString& name) {
    m_result = OpenRowFolder(folder, m_folder);
    if (!m_result.Ok()) {
        return;
    }
    FileIdentity entry;
    const bool listed = MainWindowPointer && MainWindowPointer->ListedEntry(folder, name.View(), entry);
    m_result = m_folder.HoldForReading(name.View(), listed ? &entry : nullptr, m_entry);
}

bool ListedEntryLook::Look(const CWString& folder, const CWString& name, std::int64_t& size, FileTimes& times) {
    // An empty path forces a reopen, which is how Forget makes the next look open the folder anew.
    // A failed open is remembered with its path, so rows of that same folder do not retry it.
    if (m_path.IsEmpty() || m_path != folder) {
        m_path = folder;
        m_opened = OpenRowFolder(folder, m_folder);
    }
    if (!m_opened.Ok()) {
        size = -1;
        times = {kMissingFileTime, kMissingFileTime, kMissingFileTime};
        return false;
    }
    return m_folder.EntrySizeAndTimes(name.View(), size, times).Ok();
}

void ListedEntryLook::Forget() noexcept {
    m_folder.Close();
    m_path.Empty();
}
