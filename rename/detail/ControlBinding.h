#pragma once
// Binding the rule panels' controls to the settings store: one call per
// control serves both loading (mode 0) and saving (mode 1). The store is the
// program's settings object registered with core (SetSettingsStoreObject);
// without one, binding does nothing. Keys are given whole by the caller,
// kind prefix included, as the panels know every key they use.

#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunAnNiu1;
class rg_QiaolunPeiZhiLei;
class rg_QiaolunZuGeKuang1;
class rg_edit_box;

namespace rename_detail {

// The registered store when it is a settings file object, else nullptr.
rg_QiaolunPeiZhiLei* BindingStore();
// The store's current section becomes `section`.
void SetBindingSection(const CWString& section);
// 0 loads values into controls; any other value saves controls into values.
void SetBindingMode(std::int32_t mode);
std::int32_t GetBindingMode();

// The selected index (-1 when none is valid). Loading selects the stored
// index, which raises the box's SelectionChanged; a missing key keeps it.
void BindComboIndex(rg_QiaolunZuGeKuang1& box, const CWString& key);
// The shown text under key + ".内容". Loading selects the item with that
// text or shows the text as typed; a missing key keeps the shown text.
void BindComboText(rg_QiaolunZuGeKuang1& box, const CWString& key);
// The check state as "真" or "假"; loading redraws a changed box without
// raising its Clicked event.
void BindCheckBox(rg_QiaolunAnNiu1& box, const CWString& key);
// The edit text.
void BindEditBox(rg_edit_box& box, const CWString& key);

} // namespace rename_detail
