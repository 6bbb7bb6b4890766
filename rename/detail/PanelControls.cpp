/*
 * Sets up and reads the controls the rule panels share. The set-up functions give a combo box its
 * mode, label, items and first selection, and they build on one another: a pop-up list is a
 * list-only box plus colour, icon and tooltip, and the locating group combines two list boxes, an
 * edit box and a check box. SelectedItem and IsTicked turn control state into the plain values the
 * rules use. The locating helpers copy that state into a TargetLocation, in two parts: once per
 * run and once per row.
 */
#include "rename/detail/PanelControls.h"

#include "base/ui/rg_edit_box.h"
#include "controls/IconResources.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "controls/rg_QiaolunXuanZhongKuang1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"

namespace rename_detail {

namespace {
constexpr int kListIcon = 509;
constexpr COLORREF kListGreen = 0x008000;
constexpr COLORREF kTransparent = 0xFF000000;
} // namespace

void SetUpPopUpList(rg_QiaolunZuGeKuang1& list, std::u16string_view label, const CWString& items,
                    std::int32_t selected) {
    // The list is first set up as an ordinary list-only box; the colour, icon and tooltip are then
    // added on top.
    SetUpListBox(list, label, items.View(), selected);
    list.LabelColour = kListGreen;
    list.SetItemIcon(kListIcon, 0);
    list.SetTooltip(CWString(u"点击某一项即可插入到匹配表达式"));
}

void SetUpListButton(rg_QiaolunAnNiu1& button, std::u16string_view caption, std::u16string_view tooltip, int iconSize) {
    button.SetCaption(CWString(caption));
    // The list button shows the same icon resource as the pop-up list's items.
    button.NormalPictureSource = IconResourceBytes(kListIcon);
    button.IconWidth = iconSize;
    button.IconHeight = iconSize;
    button.SetFillAndBorderColour(kTransparent);
    button.NormalTextColour = kListGreen;
    button.SetTooltip(CWString(tooltip));
}

void SetUpListBox(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::u16string_view items,
                  std::int32_t selected) {
    box.Mode = rg_QiaolunZuGeKuang1::ModeListOnly;
    box.SetLabel(CWString(label));
    box.SetItemsText(CWString(items));
    // The selection is applied after the items, so the index refers to the new list.
    box.SelectIndex(selected);
}

void SetUpTextBox(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::u16string_view items,
                  std::int32_t selected) {
    box.Mode = rg_QiaolunZuGeKuang1::ModeEditable;
    // Without items, the box has no arrow and no selection is made, so it starts as a bare text
    // field.
    box.NoArrow = items.empty() ? 1 : 0;
    box.SetLabel(CWString(label));
    if (!items.empty()) {
        box.SetItemsText(CWString(items));
        box.SelectIndex(selected);
    }
}

void SetUpCheckBox(rg_QiaolunXuanZhongKuang1& box, std::u16string_view caption, bool checked,
                   std::u16string_view tooltip) {
    box.SetCaption(CWString(caption));
    box.Checked = checked ? 1 : 0;
    if (!tooltip.empty()) {
        box.SetTooltip(CWString(tooltip));
    }
}

std::int32_t SelectedItem(const rg_QiaolunZuGeKuang1& box) {
    const std::int32_t index = box.GetSelectedIndex();
    // Guards against an index outside the list: with 3 items, a reported index of 5 gives -1.
    return index >= 0 && index < box.GetItemCount() ? index : -1;
}

bool IsTicked(const rg_QiaolunXuanZhongKuang1& box) {
    return box.Checked != 0;
}

void SetUpLocatingGroup(rg_QiaolunZuGeKuang1& direction, rg_QiaolunZuGeKuang1& mode, rg_edit_box& text,
                        rg_QiaolunXuanZhongKuang1& caseOption) {
    // The defaults are the first item of each box (forward, by text), with case ignored.
    SetUpListBox(direction, u"从", kDirectionItems, LocateForward);
    SetUpListBox(mode, u"定位目标", kLocateModeItems, LocateByText);
    text.SetFontText(CWString(u"微软雅黑, 11, 0, 0, 0, 0, 0"));
    text.SetTooltip(CWString(kLocateTextHint));
    text.SetCueBanner(CWString(kLocateTextHint));
    SetUpCheckBox(caseOption, u"忽略大小写", true);
}

void BindLocatingSettings(rg_QiaolunZuGeKuang1& direction, rg_QiaolunZuGeKuang1& mode, rg_edit_box& text) {
    SettingsStore.BindComboBox(direction, CWString(u"从"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    // The mode box and the edit box share the name 定位目标; the binder's kind prefix gives them
    // different keys.
    SettingsStore.BindComboBox(mode, CWString(u"定位目标"), rg_QiaolunMFCZuJianPeiZhiLei::ComboSelection);
    SettingsStore.BindEditBox(text, CWString(u"定位目标"));
}

void PrepareLocatingFrom(TargetLocation& location, const rg_QiaolunZuGeKuang1& mode, const rg_edit_box& text) {
    // An empty mode box gives -1, and PrepareLocating treats -1 as not by text, so the target
    // length is 1.
    PrepareLocating(location, text.GetText(), SelectedItem(mode));
}

void ReadLocatingStates(TargetLocation& location, const rg_QiaolunZuGeKuang1& direction,
                        const rg_QiaolunZuGeKuang1& mode, const rg_QiaolunXuanZhongKuang1& caseOption) {
    // A -1 read here from an empty box means backward for Direction and position for Mode once
    // LocateTarget runs.
    location.Direction = SelectedItem(direction);
    location.Mode = SelectedItem(mode);
    location.IgnoreCase = IsTicked(caseOption);
}

} // namespace rename_detail
