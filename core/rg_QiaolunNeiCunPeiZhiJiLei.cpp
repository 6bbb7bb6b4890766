/*
 * Keeps settings in memory as sections of text-to-text tables. Sections owns the tables, and
 * SectionIndex maps each trimmed section name to its position in Sections. Every lookup and insert
 * passes section and key names through SettingName, so names that differ only in blanks at their
 * ends reach the same entry. The two containers must change together: ClearSections, CopyFrom and
 * LoadFromStream each replace both, which keeps every stored position valid.
 */
#include "core/rg_QiaolunNeiCunPeiZhiJiLei.h"

#include "base/ObjectStream.h"

// A section or key name as the file reads it back: blanks at its ends are not
// part of it, as the platform's profile functions have it. Names given here
// are taken the same way, so a name set with a blank at an end reads back.
std::u16string_view rg_QiaolunNeiCunPeiZhiJiLei::SettingName(std::u16string_view name) {
    // Example: " Main " loses the blank at each end and comes back as "Main", so SetValue(" Main
    // ", "Key ", v) is found by GetValue("Main", "Key").
    while (!name.empty() && IsPlatformBlank(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && IsPlatformBlank(name.back())) {
        name.remove_suffix(1);
    }
    return name;
}

std::int32_t rg_QiaolunNeiCunPeiZhiJiLei::SetValue(const CWString& section, const CWString& key,
                                                   const CWString& value) {
    // The section is made when it is missing; the result is always 0.
    GetOrAddSection(section).Set(SettingName(key.View()), value);
    return 0;
}

CWString rg_QiaolunNeiCunPeiZhiJiLei::GetValue(const CWString& section, const CWString& key,
                                               const CWString& defaultValue) const {
    CWString value;
    GetValueInto(value, section, key, defaultValue);
    return value;
}

void rg_QiaolunNeiCunPeiZhiJiLei::GetValueInto(CWString& out, const CWString& section, const CWString& key,
                                               const CWString& defaultValue) const {
    const rg_WenBenDaoWenBenHaXiBiao* table = FindSection(section.View());
    const CWString* stored = table ? table->Find(SettingName(key.View())) : nullptr;
    // The default comes back when either the section or the key is missing. For example,
    // GetValue("Main", "Width", "10") gives "10" until a Width is set in Main.
    out = stored ? *stored : defaultValue;
}

rg_WenBenDaoWenBenHaXiBiao* rg_QiaolunNeiCunPeiZhiJiLei::FindSection(std::u16string_view name) const {
    const std::int32_t* index = SectionIndex.Find(SettingName(name));
    return index ? Sections.GetAs<rg_WenBenDaoWenBenHaXiBiao>(*index) : nullptr;
}

rg_WenBenDaoWenBenHaXiBiao& rg_QiaolunNeiCunPeiZhiJiLei::GetOrAddSection(const CWString& name) {
    if (rg_WenBenDaoWenBenHaXiBiao* table = FindSection(name.View())) {
        return *table;
    }
    auto* table = new rg_WenBenDaoWenBenHaXiBiao();
    // The index stores, under the trimmed name, the position that Sections.Add returns, which is
    // what FindSection passes to GetAs.
    SectionIndex.Set(SettingName(name.View()), Sections.Add(table));
    return *table;
}

void rg_QiaolunNeiCunPeiZhiJiLei::ClearSections() {
    // Both are cleared so that no index is left pointing past the emptied array.
    SectionIndex.Clear();
    Sections.RemoveAll();
}

void rg_QiaolunNeiCunPeiZhiJiLei::CopyFrom(const rg_QiaolunNeiCunPeiZhiJiLei& other) {
    CBaseObject::CopyFrom(other);
    ContentHash = other.ContentHash;
    FilePath = other.FilePath;
    SpareText = other.SpareText;
    InstanceNumber = other.InstanceNumber;
    Sections.CopyFrom(other.Sections);
    SectionIndex.CopyFrom(other.SectionIndex);
}

void rg_QiaolunNeiCunPeiZhiJiLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(ContentHash.View());
    stream.WriteText(FilePath.View());
    stream.WriteText(SpareText.View());
    stream.WriteInt32(InstanceNumber);
    Sections.SaveToStream(stream);
    SectionIndex.SaveToStream(stream);
}

void rg_QiaolunNeiCunPeiZhiJiLei::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(ContentHash);
    stream.ReadText(FilePath);
    stream.ReadText(SpareText);
    stream.ReadInt32(InstanceNumber);
    // The array loads only into elements present: make as many tables as were stored.
    std::int32_t count = 0;
    // When the count cannot be read, the sections and index are left as they were.
    if (!stream.ReadCount(count)) {
        return;
    }
    CObjectArray sections;
    // Stops early once the stream fails; the partial tables are then dropped below.
    for (std::int32_t i = 0; i < count && stream.IsGood(); ++i) {
        auto* table = new rg_WenBenDaoWenBenHaXiBiao();
        sections.Add(table);
        table->LoadFromStream(stream);
    }
    rg_WenBenDaoZhengShuHaXiBiao index;
    index.LoadFromStream(stream);
    // Sections and index are replaced only when both were read cleanly, so a truncated stream
    // keeps the previous sections. The three texts and InstanceNumber read above are already
    // overwritten by then.
    if (!stream.IsGood()) {
        return;
    }
    Sections = std::move(sections);
    SectionIndex = std::move(index);
}
