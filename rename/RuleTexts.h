#pragma once
// Reading the count fields of the rename rules.

#include "base/CWString.h"

#include <cstdint>
#include <string_view>

// A count field ("全部", "5字", "删除3", "其它自填"): every occurrence of the
// rule's verb removed, then read as a decimal integer as the C library reads
// it; -1 (no limit) when the number is below 1.
std::int32_t ReadRuleCount(const CWString& text, std::u16string_view verb);
