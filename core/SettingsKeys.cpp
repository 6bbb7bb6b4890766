/*
 * Keeps the registered settings store in a file-local pointer and lists or deletes keys through
 * it. Both operations read the pointer at each call, so they find nothing until
 * SetSettingsStoreObject has run, and registering nullptr returns to that state.
 */
#include "core/SettingsKeys.h"

namespace {

rg_QiaolunNeiCunPeiZhiJiLei* g_store = nullptr;

// An empty filter passes everything; e.g. "Window" with contains "Win" and excludes "dow" fails on
// the exclusion.
bool Passes(const CWString& text, const CWString& contains, const CWString& excludes) {
    return (contains.IsEmpty() || text.Contains(contains.View())) &&
           (excludes.IsEmpty() || !text.Contains(excludes.View()));
}

} // namespace

void SetSettingsStoreObject(rg_QiaolunNeiCunPeiZhiJiLei* store) {
    g_store = store;
}

rg_QiaolunNeiCunPeiZhiJiLei* GetSettingsStoreObject() {
    return g_store;
}

std::int32_t FindSettingKeys(rg_WenBenShuZuLei& out, const CWString& keyContains, const CWString& keyExcludes,
                             const CWString& sectionName, const CWString& sectionContains,
                             const CWString& sectionExcludes) {
    // `out` is emptied first, so a missing store still leaves an empty list and returns 0.
    out.RemoveAll();
    if (!g_store) {
        return 0;
    }
    g_store->SectionIndex.ForEach([&](const CWString& name, std::int32_t index) {
        if (!sectionName.IsEmpty() && name != sectionName) {
            return;
        }
        if (!Passes(name, sectionContains, sectionExcludes)) {
            return;
        }
        const auto* table = g_store->Sections.GetAs<rg_WenBenDaoWenBenHaXiBiao>(index);
        if (!table) {
            return;
        }
        table->ForEach([&](const CWString& key, const CWString&) {
            if (Passes(key, keyContains, keyExcludes)) {
                out.Add(key);
            }
        });
    });
    return out.GetCount();
}

std::int32_t DeleteSetting(const CWString& section, const CWString& key) {
    rg_WenBenDaoWenBenHaXiBiao* table = g_store ? g_store->FindSection(section.View()) : nullptr;
    if (!table) {
        return SettingNoSection;
    }
    // An empty key removes the section's name from SectionIndex, so FindSettingKeys no longer
    // visits it, and also clears the table's keys.
    if (key.IsEmpty()) {
        g_store->SectionIndex.Remove(rg_QiaolunNeiCunPeiZhiJiLei::SettingName(section.View()));
        table->Clear();
        return SettingDeleted;
    }
    return table->Remove(rg_QiaolunNeiCunPeiZhiJiLei::SettingName(key.View())) ? SettingDeleted : SettingNoKey;
}
