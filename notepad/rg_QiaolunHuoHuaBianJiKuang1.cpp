#include "notepad/rg_QiaolunHuoHuaBianJiKuang1.h"

#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "base/ObjectStream.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/ScintillaMessages.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "text/DeelxRegex.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// The component draws a line number 3 pixels from the margin's right edge;
// one more keeps its smoothed left edge inside the margin.
constexpr int kNumberPadding = 4;

// The notepad's hot keys, which the component must not take: key code in the
// low word, SCMOD_ flags in the high word.
constexpr int kClearedKeys[] = {0x20053, 0x30053, 0x2004E, 0x3004E, 0x20046, 0x20048, 0x20047};

} // namespace

int notepad_detail::LineNumberMarginWidth(int lineCount, double scale, int numberWidth) {
    const int digits = IntToText(lineCount).GetLength();
    const int designed = digits * static_cast<int>(std::trunc(9 * scale)) + static_cast<int>(std::trunc(5 * scale));
    return numberWidth > 0 ? std::max(designed, numberWidth + kNumberPadding) : designed;
}

int rg_QiaolunHuoHuaBianJiKuang1::WidestLineNumberWidth(int lineCount) {
    // The designed nine pixels a digit suit the designed face; the face the
    // system resolves, at the scale it is drawn, may be wider. Ten of a digit
    // give its width to a tenth of a pixel (the component drops fractions).
    const int digits = IntToText(lineCount).GetLength();
    int widestTen = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string ten(10, digit);
        widestTen = std::max(widestTen, static_cast<int>(SendEditor(SCI_TEXTWIDTH, STYLE_LINENUMBER,
                                                                    reinterpret_cast<std::intptr_t>(ten.c_str()))));
    }
    return (widestTen * digits + 9) / 10;
}

rg_QiaolunHuoHuaBianJiKuang1::rg_QiaolunHuoHuaBianJiKuang1() {
    Init();
}

rg_QiaolunHuoHuaBianJiKuang1::~rg_QiaolunHuoHuaBianJiKuang1() {
    MarkBeingDestroyed();
    Receiver.Detach();
    ContentChanged.Unbind();
    CaretChanged.Unbind();
    // The window goes while this object is whole; nothing fires from it meanwhile.
    DetachListener();
    DestroyWnd();
}

void rg_QiaolunHuoHuaBianJiKuang1::Init() {
    Reserved = 0;
    RightButtonDown.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int,
                            int) { return static_cast<rg_QiaolunHuoHuaBianJiKuang1*>(owner)->ShowContextMenu(); },
                         Receiver);
    AnyMessage.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t wParam, std::intptr_t) {
            if (message == WM_COMMAND) {
                static_cast<rg_QiaolunHuoHuaBianJiKuang1*>(owner)->OnContextCommand(wParam);
            }
            return 0;
        },
        Receiver);
    UpdateUI.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t,
                     int updated) { return static_cast<rg_QiaolunHuoHuaBianJiKuang1*>(owner)->OnUpdateUI(updated); },
                  Receiver);
    Created.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
            static_cast<rg_QiaolunHuoHuaBianJiKuang1*>(owner)->ApplyEditorStyle();
            return 0;
        },
        Receiver);
    AttachListener();
}

void rg_QiaolunHuoHuaBianJiKuang1::CopyFrom(const rg_QiaolunHuoHuaBianJiKuang1& other) {
    if (&other == this) {
        return;
    }
    rg_HuoHuaDaiMaBianJiKuang::CopyFrom(other);
    Reserved = other.Reserved;
    RightClickMenu.CopyFrom(other.RightClickMenu);
    // An assignment detached the listener first; the wrapper's own events need it.
    AttachListener();
}

void rg_QiaolunHuoHuaBianJiKuang1::SaveToStream(ObjectStream& stream) const {
    if (!stream.IsGood()) {
        return;
    }
    rg_HuoHuaDaiMaBianJiKuang::SaveToStream(stream);
    stream.WriteInt32(Reserved);
    RightClickMenu.SaveToStream(stream);
}

void rg_QiaolunHuoHuaBianJiKuang1::LoadFromStream(ObjectStream& stream) {
    if (!stream.IsGood()) {
        return;
    }
    rg_HuoHuaDaiMaBianJiKuang::LoadFromStream(stream);
    stream.ReadInt32(Reserved);
    RightClickMenu.LoadFromStream(stream);
}

int rg_QiaolunHuoHuaBianJiKuang1::HasSelection() {
    return SendEditor(SCI_GETSELECTIONEND) > SendEditor(SCI_GETSELECTIONSTART) ? 1 : 0;
}

void rg_QiaolunHuoHuaBianJiKuang1::InsertText(const CWString& text) {
    if (HasSelection()) {
        ReplaceSelection(text);
        return;
    }
    const std::intptr_t caret = SendEditor(SCI_GETCURRENTPOS);
    const std::string bytes = text.ToUtf8();
    SendEditor(SCI_INSERTTEXT, static_cast<std::uintptr_t>(caret), bytes.c_str());
}

CWString rg_QiaolunHuoHuaBianJiKuang1::GetSelectedText() {
    return HasSelection() ? GetSelectionText() : CWString();
}

void rg_QiaolunHuoHuaBianJiKuang1::SetSelection(int start, int end) {
    SendEditor(SCI_SETSELECTIONSTART, static_cast<std::uintptr_t>(start));
    SendEditor(SCI_SETSELECTIONEND, static_cast<std::uintptr_t>(end));
    PumpMessages();
    SendEditor(SCI_SCROLLRANGE, static_cast<std::uintptr_t>(start), end);
    PumpMessages();
    SendEditor(SCI_SCROLLRANGE, static_cast<std::uintptr_t>(end), start);
}

int rg_QiaolunHuoHuaBianJiKuang1::FindText(const CWString& text, int flags, int start, int end, int& matchEnd) {
    // Sci_TextToFind of the component (its positions are C longs).
    struct TextToFind {
        long cpMin;
        long cpMax;
        const char* lpstrText;
        long foundMin;
        long foundMax;
    };
    constexpr unsigned kSetStatus = 2382;
    constexpr unsigned kGetStatus = 2383;
    constexpr std::intptr_t kStatusWarnRegex = 1001;
    matchEnd = -1;
    if (!HasWindow()) {
        return -1;
    }
    const std::string bytes = text.ToUtf8();
    TextToFind find{start, end, bytes.c_str(), -1, -1};
    SendEditor(kSetStatus, 0);
    const auto found = static_cast<int>(
        SendEditor(SCI_FINDTEXT, static_cast<std::uintptr_t>(flags), reinterpret_cast<std::intptr_t>(&find)));
    // A rejected expression is reported through the status, not the result.
    if (SendEditor(kGetStatus) == kStatusWarnRegex) {
        SendEditor(kSetStatus, 0);
        return -2;
    }
    if (found < -1) {
        return -2;
    }
    if (found >= 0) {
        matchEnd = static_cast<int>(find.foundMax);
    }
    return found;
}

int rg_QiaolunHuoHuaBianJiKuang1::GetCurrentLine() {
    const std::intptr_t caret = SendEditor(SCI_GETCURRENTPOS);
    return static_cast<int>(SendEditor(SCI_LINEFROMPOSITION, static_cast<std::uintptr_t>(caret)));
}

void rg_QiaolunHuoHuaBianJiKuang1::ApplyEditorStyle() {
    if (!HasWindow()) {
        return;
    }
    SendEditor(SCI_SETMARGINTYPEN, 1, SC_MARGIN_NUMBER);
    SendEditor(SCI_SETMARGINBACKN, 1, 0x808080);
    SendEditor(SCI_SETMARGINMASKN, 1, 1);
    SendEditor(SCI_STYLESETBACK, STYLE_LINENUMBER, 0x808080);
    // The component reads colours as 0xBBGGRR: yellow.
    SendEditor(SCI_STYLESETFORE, STYLE_LINENUMBER, 0x00FFFF);
    StyleSetFont(STYLE_LINENUMBER, u"微软雅黑");
    SendEditor(SCI_STYLESETSIZE, STYLE_LINENUMBER, 11);
    StyleSetFont(STYLE_DEFAULT, u"微软雅黑");
    SendEditor(SCI_STYLESETSIZE, STYLE_DEFAULT, 11);
    SendEditor(SCI_SETCARETLINEVISIBLE, 1);
    SendEditor(SCI_SETCARETLINEBACK, 0xECECEC);
    SendEditor(SCI_SETCARETLINEVISIBLEALWAYS, 1);
    SendEditor(SCI_SETSELFORE, 1, 0xECECEC);
    SendEditor(SCI_SETSELBACK, 1, 0xC06000);
    SendEditor(SCI_SETSCROLLWIDTHTRACKING, 1);
    for (const int key : kClearedKeys) {
        SendEditor(SCI_CLEARCMDKEY, static_cast<std::uintptr_t>(key));
    }
}

int rg_QiaolunHuoHuaBianJiKuang1::OnUpdateUI(int updated) {
    if (updated == SC_UPDATE_V_SCROLL || updated == SC_UPDATE_H_SCROLL) {
        return 0;
    }
    KeepSelectionOnWholeCharacters();
    if (updated != SC_UPDATE_SELECTION) {
        const int lines = static_cast<int>(SendEditor(SCI_GETLINECOUNT));
        SendEditor(SCI_SETMARGINWIDTHN, 1,
                   notepad_detail::LineNumberMarginWidth(lines, DrawingScale(), WidestLineNumberWidth(lines)));
        ContentChanged.Fire(this);
    }
    CaretChanged.Fire(this);
    return 0;
}

int rg_QiaolunHuoHuaBianJiKuang1::ShowContextMenu() {
    const bool selection = SendEditor(SCI_GETSELECTIONEMPTY) == 0;
    const bool writable = SendEditor(SCI_GETREADONLY) == 0;
    RightClickMenu.SetDisabled(kEditorMenuUndo, false);
    RightClickMenu.SetDisabled(kEditorMenuCut, !(selection && writable));
    RightClickMenu.SetDisabled(kEditorMenuDelete, !(selection && writable));
    RightClickMenu.SetDisabled(kEditorMenuCopy, !selection);
    RightClickMenu.SetDisabled(kEditorMenuPaste, rg_ui::GetClipboardText().IsEmpty());
    RightClickMenu.SetDisabled(kEditorMenuSelectAll, false);
    SetFocus();
    if (!HasWindow() || !RightClickMenu.HasMenu() || RightClickMenu.GetSubmenuCount() < 1) {
        return 1;
    }
    const rg_ui::CursorPosition cursor = rg_ui::GetCursorPosition();
    RightClickMenu.TrackPopup(0, cursor.x + 3, cursor.y + 3, this);
    return 1;
}

void rg_QiaolunHuoHuaBianJiKuang1::OnContextCommand(std::uintptr_t commandId) {
    switch (commandId) {
    case kEditorMenuUndo:
        SendEditor(SCI_UNDO);
        break;
    case kEditorMenuCut:
        SendEditor(SCI_CUT);
        break;
    case kEditorMenuCopy:
        SendEditor(SCI_COPY);
        break;
    case kEditorMenuPaste:
        SendEditor(SCI_PASTE);
        break;
    case kEditorMenuDelete:
        SendEditor(SCI_CLEAR);
        break;
    case kEditorMenuSelectAll:
        SendEditor(SCI_SELECTALL);
        break;
    case kEditorMenuCopyAll:
        if (HasWindow()) {
            // An empty document empties the clipboard.
            rg_ui::SetClipboardText(GetText());
        }
        break;
    case kEditorMenuPasteAll:
        PasteAll();
        break;
    default:
        break;
    }
}

void rg_QiaolunHuoHuaBianJiKuang1::PasteAll() {
    if (!HasWindow()) {
        return;
    }
    CWString text = rg_ui::GetClipboardText();
    const char16_t* lineEnd = nullptr;
    switch (SendEditor(SCI_GETEOLMODE)) {
    case SC_EOL_CRLF:
        lineEnd = u"\r\n";
        break;
    case SC_EOL_LF:
        lineEnd = u"\n";
        break;
    case SC_EOL_CR:
        lineEnd = u"\r";
        break;
    default:
        break;
    }
    if (lineEnd) {
        NormaliseLineBreaks(text, CWString::Const(lineEnd));
    }
    SetText(text);
}

bool rg_QiaolunHuoHuaBianJiKuang1::NoncharacterAt(int start) {
    // EF BF BE (U+FFFE) or EF BF BF (U+FFFF); past the text's end the component reads 0.
    const auto byteAt = [this](int at) {
        return static_cast<int>(SendEditor(SCI_GETCHARAT, static_cast<std::uintptr_t>(at)) & 0xFF);
    };
    return start >= 0 && byteAt(start) == 0xEF && byteAt(start + 1) == 0xBF &&
           (byteAt(start + 2) == 0xBE || byteAt(start + 2) == 0xBF);
}

std::optional<int> rg_QiaolunHuoHuaBianJiKuang1::NoncharacterAround(int position) {
    for (int start = position - 2; start < position; ++start) {
        if (NoncharacterAt(start)) {
            return start;
        }
    }
    return std::nullopt;
}

void rg_QiaolunHuoHuaBianJiKuang1::KeepSelectionOnWholeCharacters() {
    if (!HasWindow()) {
        return;
    }
    if (SendEditor(SCI_GETSELECTIONS) != 1 || SendEditor(SCI_SELECTIONISRECTANGLE) != 0) {
        KeepSelectionsOnWholeCharacters();
        return;
    }
    const int caret = GetCurrentPos();
    const int anchor = static_cast<int>(SendEditor(SCI_GETANCHOR));
    int keptCaret = caret;
    if (const std::optional<int> start = NoncharacterAround(caret)) {
        keptCaret = m_keptCaret > caret ? *start : *start + 3;
    }
    int keptAnchor = anchor == caret ? keptCaret : anchor;
    if (anchor != caret) {
        if (const std::optional<int> start = NoncharacterAround(anchor)) {
            keptAnchor = anchor < keptCaret ? *start : *start + 3; // the selection takes it whole
        }
    }
    m_keptCaret = keptCaret;
    if (keptCaret != caret || keptAnchor != anchor) {
        SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(keptAnchor), keptCaret);
    }
}

void rg_QiaolunHuoHuaBianJiKuang1::KeepSelectionsOnWholeCharacters() {
    // A rectangle's column (Alt+Shift+Down) or a click may fall inside such
    // a character: one byte in goes on to its end, two bytes in back to its
    // start, as a caret stepping right or left into it would.
    const auto kept = [this](int position) {
        const std::optional<int> start = NoncharacterAround(position);
        return !start ? position : position - *start == 1 ? *start + 3 : *start;
    };
    const int count = static_cast<int>(SendEditor(SCI_GETSELECTIONS));
    for (int n = 0; n < count; ++n) {
        const auto selection = static_cast<std::uintptr_t>(n);
        if (SendEditor(SCI_GETSELECTIONNCARETVIRTUALSPACE, selection) != 0 ||
            SendEditor(SCI_GETSELECTIONNANCHORVIRTUALSPACE, selection) != 0) {
            continue;
        }
        const int caret = static_cast<int>(SendEditor(SCI_GETSELECTIONNCARET, selection));
        const int anchor = static_cast<int>(SendEditor(SCI_GETSELECTIONNANCHOR, selection));
        const int keptCaret = kept(caret);
        int keptAnchor = anchor == caret ? keptCaret : anchor;
        if (anchor != caret) {
            if (const std::optional<int> start = NoncharacterAround(anchor)) {
                keptAnchor = anchor < keptCaret ? *start : *start + 3;
            }
        }
        if (keptCaret != caret || keptAnchor != anchor) {
            SendEditor(SCI_SETSELECTIONNCARET, selection, keptCaret);
            SendEditor(SCI_SETSELECTIONNANCHOR, selection, keptAnchor);
        }
    }
}

void rg_QiaolunHuoHuaBianJiKuang1::BeforeKey(int key, int modifiers) {
    KeepSelectionOnWholeCharacters();
    // Shift+Delete cuts the selection: with none it must take nothing.
    if ((key != VK_BACK && key != VK_DELETE) || (modifiers & (kModifierCtrl | kModifierAlt)) != 0 ||
        (key == VK_DELETE && (modifiers & kModifierShift) != 0)) {
        return;
    }
    // A rectangle's selection start and end are its corners, though each of its lines may be empty.
    if (SendEditor(SCI_GETSELECTIONS) != 1) {
        if (key == VK_BACK) {
            SelectWholeCharactersBeforeCarets();
        }
        return;
    }
    if (HasSelection()) {
        return;
    }
    const int caret = GetCurrentPos();
    if (key == VK_BACK && NoncharacterAt(caret - 3)) {
        SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(caret), caret - 3);
    } else if (key == VK_DELETE && NoncharacterAt(caret)) {
        SendEditor(SCI_SETSEL, static_cast<std::uintptr_t>(caret), caret + 3);
    }
}

void rg_QiaolunHuoHuaBianJiKuang1::SelectWholeCharactersBeforeCarets() {
    // With all selections empty the component's Backspace takes one byte of
    // such a character at each caret (its Delete takes a character's length
    // from its first byte, so whole). Beside one, every caret selects what
    // Backspace would take there (a rectangle keeps its line starts), and the
    // key clears them all in one undo step; of several selections it keeps
    // the main one only, as it always does.
    const bool rectangle = SendEditor(SCI_SELECTIONISRECTANGLE) != 0;
    const int count = static_cast<int>(SendEditor(SCI_GETSELECTIONS));
    std::vector<int> from; // each selection's span runs from here to its caret
    bool beside = false;
    for (int n = 0; n < count; ++n) {
        const auto selection = static_cast<std::uintptr_t>(n);
        const int caret = static_cast<int>(SendEditor(SCI_GETSELECTIONNCARET, selection));
        if (SendEditor(SCI_GETSELECTIONNANCHOR, selection) != caret ||
            SendEditor(SCI_GETSELECTIONNCARETVIRTUALSPACE, selection) != 0 ||
            SendEditor(SCI_GETSELECTIONNANCHORVIRTUALSPACE, selection) != 0) {
            return; // the component's own clearing or filling in
        }
        const auto line = static_cast<std::uintptr_t>(SendEditor(SCI_LINEFROMPOSITION, caret));
        if (NoncharacterAt(caret - 3)) {
            from.push_back(caret - 3);
            beside = true;
        } else if (rectangle ? caret > SendEditor(SCI_POSITIONFROMLINE, line) : caret > 0) {
            from.push_back(static_cast<int>(SendEditor(SCI_POSITIONBEFORE, caret)));
        } else {
            from.push_back(caret);
        }
    }
    if (!beside) {
        return;
    }
    for (int n = 0; n < count; ++n) {
        const auto selection = static_cast<std::uintptr_t>(n);
        const auto caret = SendEditor(SCI_GETSELECTIONNCARET, selection);
        SendEditor(SCI_SETSELECTIONNANCHOR, selection, caret);
        SendEditor(SCI_SETSELECTIONNCARET, selection, from[n]);
    }
}
