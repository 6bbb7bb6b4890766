#pragma once
// Binding a combo box's shown text to a per-key value file of the current
// settings section: long texts (find lists, name lists) that the settings
// file should not carry.

#include "base/CWString.h"

class rg_QiaolunZuGeKuang1;

namespace rename_detail {

// The shown text in the file "ini/[section]" + key + ".内容". Loading shows
// the stored text (a missing file keeps the shown text), saving writes it.
void BindComboOwnFileText(rg_QiaolunZuGeKuang1& box, const CWString& key);

} // namespace rename_detail
