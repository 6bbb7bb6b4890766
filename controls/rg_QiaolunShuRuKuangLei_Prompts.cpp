// The input box's prompt row: preset prompts from the caller, custom prompts
// of the user's own kept in the settings store under the caller's list name.

#include "controls/InputBoxTexts.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/SettingsKeys.h"
#include "core/rg_QiaolunPeiZhiLei.h"
#include "text/TextServices.h"

namespace {

// Marks where the custom prompts end: SaveCustomPrompts and CheckCustomSelection treat the index
// of the first such row as the number of custom prompts above it, so every custom item has a
// smaller index.
constexpr char16_t kSeparatorRow[] = u"[-]";
// Keys inside the list's settings section: the stored custom prompt text, and the flag that marks
// that text as already passed through ConvertEarlierCustomPrompts.
constexpr char16_t kCustomKey[] = u"自定义";
constexpr char16_t kConvertedKey[] = u"已转换";
constexpr char16_t kNoticeCaption[] = u"信息:";
// Preset items get icon 0 and custom items icon 1; the separator row is inserted with -1.
constexpr int kPresetIcon = 0;
constexpr int kCustomIcon = 1;

// The program's settings store, when one is registered.
rg_QiaolunPeiZhiLei* PromptStore() {
    return dynamic_cast<rg_QiaolunPeiZhiLei*>(GetSettingsStoreObject());
}

} // namespace

// Runs once per Show. An empty presetList clears the items and hides the row with its three
// buttons. Otherwise the presets are listed in order, a named list puts its custom prompts and a
// separator above them, and nothing is left selected. m_promptListNamed is reset first, so a Show
// without a list name can never write to a section kept from an earlier Show.
void rg_QiaolunShuRuKuangLei::PreparePromptRow(const CWString& presetList, const CWString& comboLabel,
                                               const CWString& listName) {
    m_promptListNamed = false;
    if (presetList.IsEmpty()) {
        PromptCombo.ShowNumbers = 0;
        PromptCombo.Redraw();
        PromptCombo.SetItemsText(CWString());
        PromptCombo.Hide();
        AddButton.Hide();
        ModifyButton.Hide();
        DeleteButton.Hide();
        return;
    }
    PromptCombo.ShowNumbers = 1;
    PromptCombo.Redraw();
    const std::vector<CWString> presets = SplitPromptEntries(presetList, CWString::Const(kPresetPromptSeparator));
    // Empties the items and their value texts.
    PromptCombo.ParseItems(CWString());
    PromptCombo.Redraw();
    for (const CWString& entry : presets) {
        PromptCombo.AddItem(entry, kPresetIcon, CWString());
    }
    // Custom prompts load only when a list name is given and a settings store is registered.
    // Without a store the list still counts as named, so later edits try the store again when
    // saving.
    if (!listName.IsEmpty()) {
        PromptListName = listName;
        m_promptListNamed = true;
        if (rg_QiaolunPeiZhiLei* store = PromptStore()) {
            LoadCustomPrompts(*store);
        }
    }
    // Both indexes and the edit text are cleared so the dialog opens with no prompt chosen.
    PromptCombo.SelectedIndex = -1;
    PromptCombo.RequestedIndex = -1;
    PromptCombo.EditBox.SetText(CWString());
    PromptCombo.Redraw();
    if (!comboLabel.IsEmpty()) {
        PromptCombo.SetLabel(comboLabel);
    }
    PromptCombo.CWinControl::Show(true);
    PromptInsertMode = 0;
    AddButton.CWinControl::Show(true);
    ModifyButton.CWinControl::Show(true);
    DeleteButton.CWinControl::Show(true);
}

// Selects the section by name, reads the stored text and converts it at most once. The items are
// then inserted at the top: the separator goes first, and the entries are walked in reverse while
// each is inserted at index 0, which keeps the stored order. Entries A, B, C give [A, B, C, [-],
// presets...].
void rg_QiaolunShuRuKuangLei::LoadCustomPrompts(rg_QiaolunPeiZhiLei& store) {
    store.CurrentSection = PromptListName;
    CustomPromptText = store.GetText(CWString::Const(kCustomKey), CWString(), false);
    if (!store.GetBool(CWString::Const(kConvertedKey), false)) {
        // Flag first: a section is converted at most once.
        store.SetBool(CWString::Const(kConvertedKey), true);
        CustomPromptText = ConvertEarlierCustomPrompts(CustomPromptText);
        store.SetText(CWString::Const(kCustomKey), CustomPromptText, false);
    }
    // An empty stored text adds no separator either; OnAddPrompt creates one when the first custom
    // prompt appears.
    if (CustomPromptText.IsEmpty()) {
        return;
    }
    const std::vector<CWString> entries = SplitPromptEntries(CustomPromptText, CWString::Const(kCustomPromptSeparator));
    PromptCombo.InsertItemFirst(CWString::Const(kSeparatorRow), -1, CWString());
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        PromptCombo.InsertItemFirst(CustomPromptDisplayText(*it), kCustomIcon, CWString());
    }
}

// Rebuilds CustomPromptText from the items above the first separator, stripping each display
// prefix and joining them with kCustomPromptSeparator; two items give "A" + separator + "B". With
// no separator the boundary is negative, the loop does not run, and the text becomes empty.
void rg_QiaolunShuRuKuangLei::SaveCustomPrompts() {
    const int boundary = PromptCombo.FindSeparatorRow();
    CustomPromptText.Empty();
    for (int i = 0; i < boundary; ++i) {
        if (!CustomPromptText.IsEmpty()) {
            CustomPromptText += kCustomPromptSeparator;
        }
        CustomPromptText += StripPromptPrefix(PromptCombo.GetItemText(i), true);
    }
    // Without a list name in this Show the custom prompts live only in the list:
    // writing them under a name kept from an earlier Show would replace that
    // list's own prompts with these.
    if (!m_promptListNamed) {
        return;
    }
    if (rg_QiaolunPeiZhiLei* store = PromptStore()) {
        store->CurrentSection = PromptListName;
        store->SetText(CWString::Const(kCustomKey), CustomPromptText, false);
    }
}

// Rejects -1 (nothing selected), an index past the end, and any index at or below the separator.
// When there is no separator FindSeparatorRow is negative, so every index fails and the notice is
// shown.
bool rg_QiaolunShuRuKuangLei::CheckCustomSelection(int selected, const CWString& notice) {
    if (selected < 0 || selected >= PromptCombo.GetItemCount() || selected >= PromptCombo.FindSeparatorRow()) {
        ShowNotice(notice, CWString::Const(kNoticeCaption));
        return false;
    }
    return true;
}

// Adds the editor text as the new top custom prompt, creating the separator when it is the first
// one, then saves and selects it. The flag around SelectIndex makes OnPromptChosen, if the
// selection raises it, return without rewriting the editor.
void rg_QiaolunShuRuKuangLei::OnAddPrompt() {
    const CWString text = TextEditor.GetText();
    if (text.IsEmpty()) {
        ShowNotice(CWString::Const(u"指令为空，不能添加！"), CWString::Const(kNoticeCaption));
        return;
    }
    if (PromptCombo.FindSeparatorRow() < 0) {
        PromptCombo.InsertItemFirst(CWString::Const(kSeparatorRow), -1, CWString());
    }
    PromptCombo.InsertItemFirst(CustomPromptDisplayText(text), kCustomIcon, CWString());
    SaveCustomPrompts();
    SuppressPromptEvent = 1;
    PromptCombo.SelectIndex(0);
    SuppressPromptEvent = 0;
}

// Replaces the selected custom item with the editor text. A text that does not start with 【 gets a
// label: the item's own 【…】 label when it has one, otherwise kCustomPromptLabel. Item "【写作】old"
// with text "new" becomes "【写作】new".
void rg_QiaolunShuRuKuangLei::OnModifyPrompt() {
    const int selected = PromptCombo.GetSelectedIndex();
    if (!CheckCustomSelection(selected, CWString::Const(u"请先选择一个你自己的添加的指令才能修改！"))) {
        return;
    }
    const CWString text = TextEditor.GetText();
    if (text.IsEmpty()) {
        ShowNotice(CWString::Const(u"指令为空，不能修改！"), CWString::Const(kNoticeCaption));
        return;
    }
    CWString prefix;
    if (!text.StartsWith(u"【")) {
        const CWString itemText = PromptCombo.GetItemText(selected);
        if (itemText.StartsWith(u"【")) {
            // The item keeps its own label.
            rg_ZhengShuLei position;
            // The search for the label starts at the beginning of the item text.
            position.Value = 0;
            prefix = CWString::Const(u"【") +
                     ExtractBetween(itemText, CWString::Const(u"【"), CWString::Const(u"】"), position, false, true) +
                     u"】";
        } else {
            prefix = CWString::Const(kCustomPromptLabel);
        }
    }
    PromptCombo.SetItemText(selected, prefix + text);
    SaveCustomPrompts();
}

void rg_QiaolunShuRuKuangLei::OnDeletePrompt() {
    const int selected = PromptCombo.GetSelectedIndex();
    if (!CheckCustomSelection(selected, CWString::Const(u"请先选择一个你自己的添加的指令才能删除！"))) {
        return;
    }
    PromptCombo.DeleteItem(selected);
    SaveCustomPrompts();
    // An empty saved text means no custom prompt remains, so the leftover separator is removed and
    // only presets are left.
    if (CustomPromptText.IsEmpty() && PromptCombo.FindSeparatorRow() >= 0) {
        PromptCombo.DeleteItem(PromptCombo.FindSeparatorRow());
    }
}

// Puts the chosen prompt, without its display prefix, into the editor and focuses it. A suppressed
// event is consumed by clearing the flag, so only the one change raised by OnAddPrompt is skipped.
void rg_QiaolunShuRuKuangLei::OnPromptChosen(CBaseObject* sender) {
    if (sender != &PromptCombo) {
        return;
    }
    if (SuppressPromptEvent == 1) {
        SuppressPromptEvent = 0;
        return;
    }
    TextEditor.SetText(StripPromptPrefix(PromptCombo.GetDisplayedText(), false));
    TextEditor.SetFocus();
}
