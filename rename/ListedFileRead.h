#pragma once
// A row's file as a rule reads its content: through the folder the row was
// listed from and only while the entry at the name is the one listed, so a
// folder or entry another user swapped for a link never lends its target's
// text to a new name.

#include "base/CWString.h"
#include "base/FileSystem.h"
#include "base/FolderHandle.h"

#include <cstdint>

class ListedFileRead {
public:
    // `folder` ends with "/", as a record keeps it. Opened through the main
    // window's listed folders (by its path when there is no main window).
    ListedFileRead(const CWString& folder, const CWString& name);

    // A path to read the entry by, valid while this object lives; empty when
    // it may not be read.
    const CWString& Path() const noexcept { return m_entry.Path(); }
    // Ok, or why it may not be read (FolderChanged, NameChanged, or the
    // folder's own failure to open).
    const FileResult& Result() const noexcept { return m_result; }
    // The folder or entry is no longer the one listed.
    bool Swapped() const noexcept {
        return m_result.status == FileStatus::FolderChanged || m_result.status == FileStatus::NameChanged;
    }

private:
    FolderHandle m_folder;
    HeldEntry m_entry;
    FileResult m_result;
};

// A row's entry as the list shows it: its own size and times (a link's own,
// never what it names), looked at through the folder the row was listed
// from, never by its path, whose folders another user may have swapped for
// links since. The folder stays held while rows of it follow each other.
class ListedEntryLook {
public:
    // The entry `name` of `folder` (ending with "/"): false, with size -1 and
    // every time kMissingFileTime, when it or its folder is not there.
    bool Look(const CWString& folder, const CWString& name, std::int64_t& size, FileTimes& times);
    // Lets the folder held go: the next look opens its row's folder anew, as
    // a run must where the list may have been read again since the last.
    void Forget() noexcept;

private:
    FolderHandle m_folder;
    CWString m_path; // the folder held, or that failed to open
    FileResult m_opened{FileStatus::NotFound, 0};
};
