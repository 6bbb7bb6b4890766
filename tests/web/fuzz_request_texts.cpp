// The web request's text steps over arbitrary server header lines and caller
// texts. Input: lines separated by "\n", read as UTF-8 (invalid bytes as the
// server's code page would give them). A crash or a download name that
// carries a folder part is a finding.
#include "base/Http.h"
#include "web/detail/RequestPreparation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CMStringArray lines;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        lines.Add(http_detail::DecodeHeaderBytes(input.substr(start, end - start)));
        start = end + 1;
    }

    const CWString name = web_detail::DownloadNameFromHeaderLines(lines);
    Check(name.Find(u'/') < 0 && name.Find(u'\\') < 0);
    Check(name != u"." && name != u"..");

    const CWString first = lines.GetAt(0);
    const CWString url = web_detail::NormaliseRequestUrl(first);
    const CMStringArray headers =
        web_detail::BuildHeaderLines(url, lines.GetAt(1), lines.GetAt(2), lines.GetAt(3), lines.GetAt(4));
    for (const CWString& line : headers) {
        Check(!line.IsEmpty() && !IsPlatformBlank(line.First()) && !IsPlatformBlank(line.Last()));
    }
    web_detail::ParseProxyText(first);
    Check(http_detail::UrlToTransferBytes(first.View()).find_first_of(" \r\n") == std::string::npos);
    return 0;
}
