// The news icon check: any bytes, taken as an SVG document and as each
// embedded picture format, give a verdict within its limits; a taken icon is
// within every count the check keeps. Never a crash or a hang.
#include "base/ui/SvgDocument.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using Doc = rg_ui::SvgDocument;

void Check(const std::string& icon) {
    const Doc::IconVerdict verdict = Doc::CheckIcon(icon.data(), icon.size());
    if (verdict.Taken != verdict.Reason.empty() || verdict.DrawWork > Doc::kMaxIconDrawWork + 1) {
        std::abort();
    }
    if (verdict.Taken &&
        (verdict.Elements > Doc::kMaxIconElements || verdict.Depth > Doc::kMaxIconDepth ||
         verdict.StyleRules > Doc::kMaxIconStyleRules || verdict.StyleWork > Doc::kMaxIconStyleWork ||
         verdict.PicturePixels > Doc::kMaxEmbeddedPicturePixels || verdict.DrawWork > Doc::kMaxIconDrawWork)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    const std::string encoded = QByteArray::fromStdString(bytes).toBase64().toStdString();
    for (const char* type : {"image/png", "image/jpeg", "image/gif"}) {
        Check(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
              R"(<image width="8" height="8" xlink:href="data:)" +
              std::string(type) + ";base64," + encoded + R"("/></svg>)");
    }
    return 0;
}
