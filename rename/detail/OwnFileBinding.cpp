/*
 * Follows the same load-or-save pattern as BindComboText. The difference is the final true
 * argument to the store's text calls, which keeps the value in its own file per key instead of in
 * the settings file.
 */
#include "rename/detail/OwnFileBinding.h"

#include "controls/rg_QiaolunZuGeKuang1.h"
#include "core/rg_QiaolunPeiZhiLei.h"
#include "rename/detail/ControlBinding.h"

namespace rename_detail {

void BindComboOwnFileText(rg_QiaolunZuGeKuang1& box, const CWString& key) {
    rg_QiaolunPeiZhiLei* store = BindingStore();
    if (!store) {
        return;
    }
    const CWString fullKey = key + u".内容";
    if (GetBindingMode() != 0) {
        store->SetText(fullKey, box.GetDisplayedText(), true);
        return;
    }
    box.SelectByText(store->GetText(fullKey, box.GetDisplayedText(), true));
}

} // namespace rename_detail
