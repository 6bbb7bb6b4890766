// Any text through the numeral reader and the script conversion: the value
// is always a finite, non-negative real, and the conversion keeps the whole
// length, NULs included. The first byte picks how the rest is read (UTF-8, or
// UTF-16 code units so lone surrogates come in).
#include "text/ChineseText.h"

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
    const double value = ChineseNumeralToNumber(text);
    if (!std::isfinite(value) || value < 0) {
        std::abort();
    }
    const std::size_t length = text.View().size();
    CWString converted = text;
    ConvertChineseScript(converted, (data[0] & 2) != 0);
    if (converted.View().size() != length) {
        std::abort();
    }
    return 0;
}
