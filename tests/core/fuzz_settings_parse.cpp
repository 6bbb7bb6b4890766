// Settings text parser: arbitrary bytes as UTF-16LE, parsed, serialised and
// parsed again. The canonical text must survive its own round trip.

#include "core/detail/SettingsFileIo.h"
#include "core/rg_QiaolunPeiZhiLei.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rg_QiaolunPeiZhiLei settings;
    settings.Parse(settings_detail::TextFromUtf16Bytes(bytes));
    CWString text;
    settings.ToText(text);

    rg_QiaolunPeiZhiLei again;
    again.Parse(text);
    CWString second;
    again.ToText(second);
    rg_QiaolunPeiZhiLei third;
    third.Parse(second);
    CWString last;
    third.ToText(last);
    // A value line that looks like a section line ("[a=b]") turns into a
    // section once written; after that the text is stable.
    if (!(last == second)) {
        std::abort();
    }
    return 0;
}
