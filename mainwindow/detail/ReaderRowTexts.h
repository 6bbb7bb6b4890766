#pragma once
// The size and time texts of the file list's rows, made for many rows at a
// time: the same texts as FormatByteSize and FormatDateTimeText with the
// template "[年]-[月]-[日] [时]:[分]:[秒]", without parsing the template for
// every row, and sizes seen before taken from a small cache.

#include "base/CWString.h"

#include <cstdint>
#include <unordered_map>

namespace reader_detail {

// The folder cell of a row: the path's parent, "/" for a file at the root.
// Empty (the row is refused) only for a path without a folder, such as "/"
// itself: no operation may act on a row whose folder cell is empty.
CWString RowFolder(const CWString& path);

// FormatDateTimeText("[年]-[月]-[日] [时]:[分]:[秒]", date).
CWString RowTimeText(double oleDate);

class RowSizeTexts {
public:
    // FormatByteSize(bytes).
    const CWString& Get(std::int64_t bytes);

private:
    std::unordered_map<std::int64_t, CWString> m_texts;
};

} // namespace reader_detail
