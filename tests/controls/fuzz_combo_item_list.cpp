// The ComboItemList reader: any text gives one item per "\r\n" line (less a
// separator directive on the first line), never a crash or a hang; the
// directive never leaves its marker in the separator, and every item holds
// the fields of its own line only.
#include "base/Arrays.h"
#include "base/CWString.h"
#include "controls/ComboItemList.h"
#include "controls/rg_QiaolunXiangMu.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the options, the rest is the text.
    const bool iconZero = (data[0] & 1) != 0;
    const bool pairs = (data[0] & 2) != 0;
    const CWString text = CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    CWString separator = (data[0] & 4) != 0 ? CWString(u"#") : CWString(u"|");
    const CWString lines = pairs ? combo_items::JoinLinePairs(text, separator.View()) : text;

    CObjectArray items;
    combo_items::ParseItemLines(lines, separator, iconZero, items);

    int expected = 0;
    if (!lines.IsEmpty()) {
        expected = 1;
        for (int at = lines.Find(u"\r\n"); at >= 0; at = lines.Find(u"\r\n", at + 2)) {
            ++expected;
        }
        if (lines.StartsWith(combo_items::kSeparatorDirective)) {
            --expected;
        }
    }
    if (items.GetCount() != expected || separator.Contains(combo_items::kSeparatorDirective)) {
        std::abort();
    }
    for (int i = 0; i < items.GetCount(); ++i) {
        const auto* item = items.GetAs<rg_QiaolunXiangMu>(i);
        if (!item || item->Text.Contains(u"\r\n") || item->Text.GetLength() > lines.GetLength()) {
            std::abort();
        }
    }
    return 0;
}
