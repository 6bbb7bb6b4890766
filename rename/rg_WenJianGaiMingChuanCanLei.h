#pragma once
// The per-row record the rename page hands to the active rule: one instance
// per page, refilled for every row. A rule rewrites NameStem in place.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <cstdint>
#include <string_view>
#include <utility>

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

// What naming one row came to: named (NameStem holds the new name, empty
// when the rule found none), or failed, always with the reason a summary
// shows for it.
class RowNaming {
public:
    static RowNaming Named() { return RowNaming(CWString()); }
    // An empty reason becomes the general one ("无法取得新文件名").
    static RowNaming Failed(const CWString& reason);
    // The row's work ran out of memory ("文件太大").
    static RowNaming TooLarge();

    bool IsNamed() const noexcept { return m_reason.IsEmpty(); }
    const CWString& Reason() const noexcept { return m_reason; }

private:
    explicit RowNaming(CWString reason) : m_reason(std::move(reason)) {}
    CWString m_reason;
};

// Fills OriginalName, NameStem and Extension from a row's name: the name is
// split at its last "."; without one the stem is the whole name.
void SetRecordName(rg_WenJianGaiMingChuanCanLei& record, std::u16string_view name);
