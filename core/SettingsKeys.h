#pragma once
// Listing and deleting keys of the program's one settings object. That
// object (the SettingsStore) is made by a higher layer, which registers it
// here at start-up; until then listing finds nothing and deleting finds no
// section.

#include "core/rg_QiaolunNeiCunPeiZhiJiLei.h"

#include "base/Arrays.h"
#include "base/CWString.h"

#include <cstdint>

// The set the free operations below work on (nullptr: none yet).
void SetSettingsStoreObject(rg_QiaolunNeiCunPeiZhiJiLei* store);
rg_QiaolunNeiCunPeiZhiJiLei* GetSettingsStoreObject();

// Writes the keys of the selected sections to `out`, sections in name order
// and keys in key order; returns their number. Every filter is a
// case-sensitive substring test, and an empty filter selects everything.
std::int32_t FindSettingKeys(rg_WenBenShuZuLei& out, const CWString& keyContains, const CWString& keyExcludes,
                             const CWString& sectionName, const CWString& sectionContains,
                             const CWString& sectionExcludes);

enum DeleteSettingResult : std::int32_t {
    SettingDeleted = 0,
    SettingNoSection = 1,
    SettingNoKey = 2,
};
// Deletes one key, or the whole section when the key is empty.
std::int32_t DeleteSetting(const CWString& section, const CWString& key);
