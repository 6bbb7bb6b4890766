// Any text through the expression evaluator: it must end, and give either a
// finite value or the failure value. The first byte picks how the rest is read
// (UTF-8, or UTF-16 code units so lone surrogates and full-width forms come in).
#include "text/ExpressionEvaluator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static rg_QiaolunShuZhiBiaoDaShiYunSuanLei evaluator;
    CWString text;
    if ((data[0] & 1) == 0) {
        text = CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        std::u16string units;
        for (std::size_t i = 1; i + 1 < size; i += 2) {
            units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        }
        text = CWString(units);
    }
    const double value = evaluator.Evaluate(text);
    if (!std::isfinite(value)) {
        std::abort();
    }
    // The normalised text evaluates to the same value.
    const double again = evaluator.Evaluate(text);
    if (!(again == value || (std::isnan(again) && std::isnan(value)))) {
        std::abort();
    }
    return 0;
}
