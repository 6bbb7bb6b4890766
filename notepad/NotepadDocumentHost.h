#pragma once
// What a notepad document needs of the notepad window: the window its editor
// lives in, the tab head's caption, the status bar, the hot keys, the
// evaluator and the check marks of the calculation options. The notepad
// window implements it and registers itself; documents look it up each time
// they need it, so a document without a window simply skips those calls.

#include "base/CWString.h"

class CWinControl;
class rg_JiShiBenWenDang;
class rg_QiaolunShuZhiBiaoDaShiYunSuanLei;

class NotepadDocumentHost {
public:
    virtual ~NotepadDocumentHost() = default;

    // The window that holds the editors (nullptr when it has none).
    virtual CWinControl* GetEditorParent() = 0;
    // Height of the tab head strip (all rows): where an editor starts.
    virtual int GetHeadStripHeight() = 0;
    // Captions the current tab head for the path and the document state.
    virtual void SetTabTitle(const CWString& path, int state) = 0;
    virtual void UpdateStatusBar(rg_JiShiBenWenDang& document, int timesOnly) = 0;
    // 1 when the key was taken.
    virtual int DispatchHotKey(int key, int modifiers) = 0;
    virtual rg_QiaolunShuZhiBiaoDaShiYunSuanLei& GetEvaluator() = 0;
    // The item's check mark; false when the menu has no such item.
    virtual bool IsMenuItemChecked(int commandId) = 0;
};

// The program's notepad window as its documents see it (one per program).
// The window sets itself when it is made and clears itself when it goes.
void SetNotepadDocumentHost(NotepadDocumentHost* host) noexcept;
NotepadDocumentHost* GetNotepadDocumentHost() noexcept;
