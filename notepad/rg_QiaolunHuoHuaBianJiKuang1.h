#pragma once
// The notepad's editor: the platform Scintilla control with the notepad's
// look (line numbers, font, caret line, selection colours), a line-number
// margin that grows with the text, a right-click menu of eight commands and
// the small text operations the notepad works through. Positions are byte
// positions of the UTF-8 text. Without a window every operation does nothing
// and answers 0 or an empty text.

#include "base/CWString.h"
#include "base/Event.h"
#include "base/ui/rg_HuoHuaDaiMaBianJiKuang.h"
#include "notepad/rg_HuoHuaBianJiKuangYouJianCaiChanLei.h"

#include <cstdint>
#include <optional>

class rg_QiaolunHuoHuaBianJiKuang1 : public rg_HuoHuaDaiMaBianJiKuang {
    RG_OBJECT(rg_QiaolunHuoHuaBianJiKuang1, rg_HuoHuaDaiMaBianJiKuang, u"rg_tarsk_app::rg_QiaolunHuoHuaBianJiKuang1")

public:
    rg_QiaolunHuoHuaBianJiKuang1();
    ~rg_QiaolunHuoHuaBianJiKuang1() override;

    // The platform control's copy, Reserved, then the menu (sharing its
    // holder). The wrapper's own bindings stay in force.
    void CopyFrom(const rg_QiaolunHuoHuaBianJiKuang1& other);
    // A control equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // Reserved, then the menu (which moves nothing).
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // 1 when the selection end lies after its start.
    int HasSelection();
    // Replaces the selection; without one, inserts at the caret and leaves
    // the caret in front of the text.
    void InsertText(const CWString& text);
    // The selected text; empty without a selection.
    CWString GetSelectedText();
    // Selects start..end and scrolls both ends into view, letting pending
    // window messages run in between.
    void SetSelection(int start, int end);
    // The caret's 0-based line.
    int GetCurrentLine();
    // SCI_FINDTEXT of the text over start..end (a backward search when end
    // lies before start) with SCFIND_ flags: the match start (matchEnd gets
    // its end), -1 for none, -2 when the component rejected the regular
    // expression.
    int FindText(const CWString& text, int flags, int start, int end, int& matchEnd);

    // The editor's look; runs when the window has been created.
    void ApplyEditorStyle();
    // Update UI notification: pure scrolling does nothing; otherwise the
    // selection is kept on whole characters, then a selection change fires
    // CaretChanged; anything else resizes the line-number margin and fires
    // ContentChanged, then CaretChanged. Always 0.
    int OnUpdateUI(int updated);
    // The width of the widest number with as many digits as lineCount in the
    // line-number style, rounded up to a whole pixel.
    int WidestLineNumberWidth(int lineCount);
    // Right button down: sets the item states from the editor and tracks the
    // menu 3 pixels right of and below the cursor. Always 1 (handled).
    int ShowContextMenu();
    // Runs one of the menu's commands (8001-8008); other ids do nothing.
    void OnContextCommand(std::uintptr_t commandId);

    // U+FFFE and U+FFFF are one character each to the page, while the
    // component takes their UTF-8 for three bytes it cannot read and stops
    // the caret between them, where a key would split them. The ends of
    // every selection go to the edges of such a character (on the side the
    // caret went to): after every move (the update UI event) and before each
    // key.
    void KeepSelectionOnWholeCharacters();
    // A key about to act (key down): the selections on whole characters, and
    // Backspace or Delete beside such a character selects it (Backspace at
    // every caret of several), so the key takes it whole.
    void BeforeKey(int key, int modifiers);

    // Kept for copying, comparing and streaming only.
    std::int32_t Reserved = 0;
    rg_HuoHuaBianJiKuangYouJianCaiChanLei RightClickMenu;
    // Both hand the sender (this editor) to their handler.
    EventSlot<int> ContentChanged;
    EventSlot<int> CaretChanged;

private:
    void Init();
    // Paste all: the clipboard's text with its line ends made the editor's.
    void PasteAll();
    // Whether a whole U+FFFE or U+FFFF begins at `start` (never before the text).
    bool NoncharacterAt(int start);
    // The start of the U+FFFE or U+FFFF whose bytes `position` lies inside.
    std::optional<int> NoncharacterAround(int position);
    // KeepSelectionOnWholeCharacters for several selections or a rectangle.
    void KeepSelectionsOnWholeCharacters();
    // Backspace at several empty selections: when a caret sits after such a
    // character, each selection covers what the key takes there.
    void SelectWholeCharactersBeforeCarets();
    // Where KeepSelectionOnWholeCharacters last left the caret.
    int m_keptCaret = 0;

    // The wrapper's own receiver; the last field, so it detaches first.
    CEventReceiverHandle Receiver{this};
};

namespace notepad_detail {
// Width of the line-number margin: one trunc(9 x scale) per digit of the
// line count plus trunc(5 x scale); wider where the widest number of that
// many digits, `numberWidth` pixels in the line-number style (0: not
// measured), would not fit beside the component's own padding.
int LineNumberMarginWidth(int lineCount, double scale, int numberWidth = 0);
} // namespace notepad_detail
