#pragma once
// The indexed row text: one text per row of a list, written in any order and
// read by row. Records (a 4-byte little-endian byte length, then UTF-16LE
// code units) go end to end into one block; a row written again gets a new
// record, and old ones stay until the next ResetRows.
//
// Not locked: one thread at a time.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunSuoYinWenBenLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunSuoYinWenBenLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunSuoYinWenBenLei")

public:
    // The row records; after ResetRows it begins with one zero byte, so no
    // record starts at offset 0.
    CMemBlock RowData;
    // Rows written since the last ResetRows.
    std::int32_t WrittenCount = 0;
    // Per row, the byte offset of its record in RowData; 0: no text.
    rg_ZhengShuShuZuLei RowOffsets;
    // The number of rows ResetRows prepares; set before ResetRows.
    std::int32_t RowCount = 0;

    // Prepares RowCount rows without text.
    void ResetRows();
    // Stores the text (up to its first zero unit) of a 0-based row; rows past
    // the end extend the table, a negative row is ignored.
    void SetRow(std::int32_t row, const CWString& text);
    // The row's text; empty for a row outside the table or without text.
    CWString GetRow(std::int32_t row) const;

    void CopyFrom(const rg_QiaolunSuoYinWenBenLei& other);
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;
};
