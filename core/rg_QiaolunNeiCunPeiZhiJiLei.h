#pragma once
// The in-memory settings set: named sections of key -> value texts. Names
// and keys are taken without blanks at their ends (SettingName), then
// compared by exact code units, as values are; sections and keys
// enumerate in unsigned code-unit order.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/Tables.h"

#include <cstdint>
#include <string_view>

class rg_QiaolunNeiCunPeiZhiJiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunNeiCunPeiZhiJiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunNeiCunPeiZhiJiLei")

public:
    static std::u16string_view SettingName(std::u16string_view name);
    // Creates the section when it is missing, then sets the key. Always 0.
    std::int32_t SetValue(const CWString& section, const CWString& key, const CWString& value);
    // The stored value (an empty one too); the default when the section or key is missing.
    CWString GetValue(const CWString& section, const CWString& key, const CWString& defaultValue) const;
    void GetValueInto(CWString& out, const CWString& section, const CWString& key, const CWString& defaultValue) const;

    // The section's table, or nullptr when no such section exists.
    rg_WenBenDaoWenBenHaXiBiao* FindSection(std::u16string_view name) const;
    // The section's table, created (empty) when it is missing.
    rg_WenBenDaoWenBenHaXiBiao& GetOrAddSection(const CWString& name);
    // Every section and key gone (the tables deleted).
    void ClearSections();

    void CopyFrom(const rg_QiaolunNeiCunPeiZhiJiLei& other);
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    CWString FilePath;                         // the path of the last Load; Save's default target
    CWString SpareText;                        // kept for the object layout; unused
    std::int32_t InstanceNumber = 0;           // read by the notepad's instance link
    CWString ContentHash;                      // SHA-1 hex of the settings text last loaded or saved
    CObjectArray Sections;                     // rg_WenBenDaoWenBenHaXiBiao per section, in creation order
    rg_WenBenDaoZhengShuHaXiBiao SectionIndex; // section name -> index into Sections
};
