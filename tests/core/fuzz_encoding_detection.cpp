// Encoding detection and decoding of arbitrary bytes: the web-page form
// (meta charset scan) and the plain form, then the decode the detection
// chose, and the bytes written back in that encoding.

#include "core/TextEncodings.h"
#include "core/TextFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) {
        return 0;
    }
    const CMemBlock input(data, static_cast<int>(size));
    rg_ZhengShuLei mark(0);
    const CWString webName = DetectEncoding(input, true, &mark, CWString());
    if (webName.IsEmpty() || mark.Value < 0 || mark.Value > 3) {
        __builtin_trap();
    }

    CMemBlock bytes = input;
    CWString encoding;
    rg_LuoJiXingLei hasMark(false);
    const TextFileStatus status = DecodeTextFileBytes(bytes, CWString(), encoding, &hasMark, nullptr, CWString());
    if (status != TextFileStatus::Ok || encoding.IsEmpty()) {
        __builtin_trap(); // detection only names encodings it can decode
    }

    // The web-page name may be anything a page claims; converting with it must not crash.
    CMemBlock claimed = input;
    CWString from = webName;
    CWString to = CWString::Const(u"UTF-8");
    ConvertEncoding(claimed, from, to, mark.Value, CWString());

    CMemBlock back = bytes;
    CWString utf16 = CWString::Const(u"UTF-16");
    ConvertEncoding(back, utf16, encoding, 0, CWString());
    return 0;
}
