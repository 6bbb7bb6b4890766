// Settings text parser: arbitrary bytes as UTF-16LE, parsed, serialised and
// parsed again. The canonical text must survive its own round trip, and the
// text itself is what a save of the unchanged set writes over its lines. The same
// bytes as a settings file read whole or not at all: a text read from the
// program's own form (FF FE, then UTF-16LE) is every unit of it, NUL-free;
// one that is wholly UTF-8 without a mark is its UTF-8 text.

#include "core/detail/SettingsFileIo.h"
#include "core/detail/SettingsLayout.h"
#include "core/rg_QiaolunPeiZhiLei.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const settings_detail::DecodedFile file = settings_detail::DecodeSettingsFile(bytes);
    if (file.failure.IsEmpty() ? file.text.View().find(u'\0') != std::u16string_view::npos : !file.text.IsEmpty()) {
        std::abort();
    }
    if (file.failure.IsEmpty() && size % 2 == 0 && bytes.substr(0, 2) == "\xFF\xFE" &&
        settings_detail::Utf16Bytes(file.text.View()) != bytes.substr(2)) {
        std::abort();
    }
    // Bytes without a mark or a zero byte that are wholly valid UTF-8 read
    // as that UTF-8, characters beyond U+FFFF included.
    if (!bytes.empty() && !bytes.starts_with("\xEF\xBB\xBF") && bytes.find('\0') == std::string_view::npos) {
        const CWString utf8 = CWString::FromUtf8(bytes);
        if (utf8.ToUtf8() == bytes && (!file.failure.IsEmpty() || !(file.text == utf8))) {
            std::abort();
        }
    }
    rg_QiaolunPeiZhiLei settings;
    const CWString read = settings_detail::TextFromUtf16Bytes(bytes);
    settings.Parse(read);
    CWString text;
    settings.ToText(text);

    // The file's own lines read as Parse reads them, and written back
    // unchanged they are the same text, unit for unit.
    const settings_detail::SettingsLayout layout(read);
    rg_QiaolunPeiZhiLei fromLayout;
    layout.ParseInto(fromLayout);
    CWString viaLayout;
    fromLayout.ToText(viaLayout);
    if (!(viaLayout == text) || !(layout.Merge(fromLayout, [] {}) == read)) {
        std::abort();
    }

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
