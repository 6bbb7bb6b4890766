#pragma once
// Set-up and reading of the controls the rule panels share: list-only and
// editable combo boxes, check boxes, and the locating group of the delete
// and insert panels (direction, locate mode, locate text, case option).

#include "base/CWString.h"
#include "rename/TargetLocating.h"

#include <cstdint>
#include <string_view>

class rg_QiaolunAnNiu1;
class rg_QiaolunXuanZhongKuang1;
class rg_QiaolunZuGeKuang1;
class rg_edit_box;

namespace rename_detail {

// A list-only box with its label and items, `selected` chosen.
void SetUpListBox(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::u16string_view items,
                  std::int32_t selected);
// An editable box; without items it is a plain text field (no arrow).
void SetUpTextBox(rg_QiaolunZuGeKuang1& box, std::u16string_view label, std::u16string_view items = {},
                  std::int32_t selected = -1);
void SetUpCheckBox(rg_QiaolunXuanZhongKuang1& box, std::u16string_view caption, bool checked,
                   std::u16string_view tooltip = {});
// The selected index, -1 when none or out of range.
std::int32_t SelectedItem(const rg_QiaolunZuGeKuang1& box);
bool IsTicked(const rg_QiaolunXuanZhongKuang1& box);

// A pop-up list of expressions or syntax (regex and content panels): green
// label, list icon, the insert tooltip.
void SetUpPopUpList(rg_QiaolunZuGeKuang1& list, std::u16string_view label, const CWString& items,
                    std::int32_t selected);
// The flat green button that pops such a list up.
void SetUpListButton(rg_QiaolunAnNiu1& button, std::u16string_view caption, std::u16string_view tooltip, int iconSize);

// The locating group's items, defaults, font, cue banner and tooltip.
void SetUpLocatingGroup(rg_QiaolunZuGeKuang1& direction, rg_QiaolunZuGeKuang1& mode, rg_edit_box& text,
                        rg_QiaolunXuanZhongKuang1& caseOption);
// The group's keys "组合框从", "组合框定位目标", "编辑框定位目标".
void BindLocatingSettings(rg_QiaolunZuGeKuang1& direction, rg_QiaolunZuGeKuang1& mode, rg_edit_box& text);
// PrepareRule's part: the text, its number and the target's length.
void PrepareLocatingFrom(TargetLocation& location, const rg_QiaolunZuGeKuang1& mode, const rg_edit_box& text);
// The states read for every row.
void ReadLocatingStates(TargetLocation& location, const rg_QiaolunZuGeKuang1& direction,
                        const rg_QiaolunZuGeKuang1& mode, const rg_QiaolunXuanZhongKuang1& caseOption);

} // namespace rename_detail
