/*
 * Loads or saves one control's value through the registered settings store. The direction comes
 * from the file-wide mode flag, which SetBindingMode must set before a panel binds its controls.
 * Each Bind function fetches the store and returns at once if there is none. Otherwise it either
 * writes the control's current value under the key, or reads the stored value back with the
 * current value as the default, so a missing key leaves the control as it was.
 */
#include "rename/detail/ControlBinding.h"

#include "base/ui/rg_edit_box.h"
#include "controls/rg_QiaolunAnNiu1.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/SettingsKeys.h"
#include "core/rg_QiaolunPeiZhiLei.h"

namespace rename_detail {

namespace {

// Binding runs on the user-interface thread only.
std::int32_t g_bindingMode = 0;

bool Saving() {
    return g_bindingMode != 0;
}

} // namespace

rg_QiaolunPeiZhiLei* BindingStore() {
    rg_QiaolunNeiCunPeiZhiJiLei* store = GetSettingsStoreObject();
    // The registered object may be some other kind of store. Only a rg_QiaolunPeiZhiLei has
    // sections and typed values, so any other kind turns binding off.
    if (!store || !store->IsKindOf<rg_QiaolunPeiZhiLei>()) {
        return nullptr;
    }
    return static_cast<rg_QiaolunPeiZhiLei*>(store);
}

void SetBindingSection(const CWString& section) {
    if (rg_QiaolunPeiZhiLei* store = BindingStore()) {
        store->CurrentSection = section;
    }
}

void SetBindingMode(std::int32_t mode) {
    g_bindingMode = mode;
}

std::int32_t GetBindingMode() {
    return g_bindingMode;
}

void BindComboIndex(rg_QiaolunZuGeKuang1& box, const CWString& key) {
    rg_QiaolunPeiZhiLei* store = BindingStore();
    if (!store) {
        return;
    }
    std::int32_t current = box.GetSelectedIndex();
    // An index at or past the item count is stored as -1, the same value used for no selection.
    if (current < 0 || current >= box.GetItemCount()) {
        current = -1;
    }
    if (Saving()) {
        store->SetInt(key, current);
        return;
    }
    // The default is the current (validated) selection, so a missing key keeps it selected.
    box.SelectIndex(store->GetInt(key, current));
}

void BindComboText(rg_QiaolunZuGeKuang1& box, const CWString& key) {
    rg_QiaolunPeiZhiLei* store = BindingStore();
    if (!store) {
        return;
    }
    const CWString fullKey = key + u".内容";
    if (Saving()) {
        store->SetText(fullKey, box.GetDisplayedText(), false);
        return;
    }
    box.SelectByText(store->GetText(fullKey, box.GetDisplayedText(), false));
}

void BindCheckBox(rg_QiaolunAnNiu1& box, const CWString& key) {
    rg_QiaolunPeiZhiLei* store = BindingStore();
    if (!store) {
        return;
    }
    if (Saving()) {
        store->SetBool(key, box.Checked != 0);
        return;
    }
    // Checked is assigned directly rather than through a click, which is why no Clicked event
    // fires. Redraw runs only when the value really changed.
    const std::int32_t checked = store->GetBool(key, box.Checked != 0) ? 1 : 0;
    if (checked != box.Checked) {
        box.Checked = checked;
        box.Redraw();
    }
}

void BindEditBox(rg_edit_box& box, const CWString& key) {
    rg_QiaolunPeiZhiLei* store = BindingStore();
    if (!store) {
        return;
    }
    if (Saving()) {
        store->SetText(key, box.GetText(), false);
        return;
    }
    box.SetText(store->GetText(key, box.GetText(), false));
}

} // namespace rename_detail
