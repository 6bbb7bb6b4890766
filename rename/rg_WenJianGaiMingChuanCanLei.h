#pragma once
// The per-row record the rename page hands to the active rule: one instance
// per page, refilled for every row. A rule rewrites NameStem in place.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <cstdint>
#include <string_view>

class rg_WenJianGaiMingChuanCanLei : public CBaseObject {
    RG_OBJECT(rg_WenJianGaiMingChuanCanLei, CBaseObject, u"rg_tarsk_app::rg_WenJianGaiMingChuanCanLei")

public:
    rg_WenJianGaiMingChuanCanLei() = default;

    void CopyFrom(const rg_WenJianGaiMingChuanCanLei& other);
    // All eight fields in order; texts by code units.
    bool Equals(const CBaseObject* other) const override;
    // Texts as a byte count and the bytes, integers as 4 bytes, in declared order.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

    // Fields, in declared order.
    CWString NameStem;              // the name up to its last "."; the rule's new name without extension
    CWString Extension;             // after the last ".", without the dot
    CWString OriginalName;          // the whole name as the grid shows it
    std::int32_t RowCount = 0;      // rows of the run, counted before any preview limit
    CWString FolderPath;            // the row's folder with a trailing separator
    CWString PreviousFolder;        // kept by rules that restart something per folder
    std::int32_t FunctionIndex = 0; // the active rule, -1 without a valid choice
    std::int32_t RowIndex = 0;      // 0-based position within the run
};

// What a rule's ApplyRule returns for a row it cannot name (its file could
// not be read for a digest): the rename run counts the row as failed.
inline constexpr std::int32_t kRowCannotBeNamed = 1;

// Fills OriginalName, NameStem and Extension from a row's name: the name is
// split at its last "."; without one the stem is the whole name.
void SetRecordName(rg_WenJianGaiMingChuanCanLei& record, std::u16string_view name);
