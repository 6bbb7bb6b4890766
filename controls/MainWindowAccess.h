#pragma once
// What the windows below the main window (rename page, tools, notepad, the
// input box) may ask of it. The main window implements this; nothing below
// mainwindow/ includes the main window itself, and nothing links upward.

#include "base/CWString.h"
#include "base/FolderHandle.h"

#include <string_view>
#include <vector>

class CWinForm;
class rg_QiaolunWenBenShuZuLei;

// A file or folder that a tool moved: where it was and where it is now, and
// what the move itself knows of it: the folder it held as To's folder and
// the entry it put at To (zeros where it cannot tell: they match nothing).
// Never a look at To afterwards: another may have put anything there by then.
struct MovedPath {
    CWString From;
    CWString To;
    FileIdentity Folder;
    FileIdentity Entry;
};

class rg_MainWindowAccess {
public:
    // The main window's form: the owner of message boxes and the title that
    // SetTitleHint writes.
    virtual CWinForm& MainForm() = 0;
    // Fills the array with the full path (folder cell, "/", name cell) of
    // every row of the main file list, in row order. The text before the
    // last "/" is the row's folder as OpenListedFolder takes it.
    virtual void GetListFilePaths(rg_QiaolunWenBenShuZuLei& paths) = 0;
    // The notepad window as a form, created on first use (and its window
    // again after the user closed it); null where there is none.
    virtual CWinForm* GetNotepadForm() = 0;
    // Told after a tool moved files, so the list's rows (and the folder the
    // path box shows) name them where they are now.
    virtual void PathsMoved(const std::vector<MovedPath>& moved) { (void)moved; }
    // Told after another window wrote the file at `path` (the notepad's
    // save, which puts a new file at the name), with what the write itself
    // knows: `before`, the file the name held and the write replaced (none
    // for a new name), and `written`, the file it put there. A row that
    // lists `before` then lists `written`, with its size and time.
    virtual void FileWritten(const CWString& path, const NamedFile& before, const NamedFile& written) {
        (void)path;
        (void)before;
        (void)written;
    }
    // Opens the folder of a row of the main file list for an act on that
    // row: only while the path still comes to the folder that was listed
    // there (FolderChanged otherwise).
    virtual FileResult OpenListedFolder(const CWString& folder, FolderHandle& handle) { return handle.Open(folder); }
    // The identity the entry `name` of a row's `folder` was listed as (the
    // entry's own, a link itself): what an act on the row checks is still
    // at the name. False for an entry never listed.
    virtual bool ListedEntry(const CWString& folder, std::u16string_view name, FileIdentity& identity) {
        (void)folder;
        (void)name;
        (void)identity;
        return false;
    }
    // Told after another window renamed a row's entry within its folder.
    virtual void EntryRenamed(const CWString& folder, const CWString& from, const CWString& to) {
        (void)folder;
        (void)from;
        (void)to;
    }

protected:
    ~rg_MainWindowAccess() = default;
};

// The main window, stored by its created event and never cleared.
extern rg_MainWindowAccess* MainWindowPointer;

// A stand-in main window around a plain form, for tools shown without the
// main window (and for tests): the list is empty and there is no notepad.
class rg_FormMainWindowAccess final : public rg_MainWindowAccess {
public:
    explicit rg_FormMainWindowAccess(CWinForm& form) : m_form(form) {}
    CWinForm& MainForm() override { return m_form; }
    void GetListFilePaths(rg_QiaolunWenBenShuZuLei&) override {}
    CWinForm* GetNotepadForm() override { return nullptr; }

private:
    CWinForm& m_form;
};
