// The time template and every conversion on any text, lone surrogates
// included: never a crash or a hang; case and width conversions keep the
// length and every surrogate unit in place; half width undoes full width;
// a template without "[" comes back as typed.
#include "base/CWString.h"
#include "base/OleDate.h"
#include "rename/RuleLogic_Conversion.h"
#include "rename/RuleLogic_Time.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

bool HasFullWidthUnits(std::u16string_view text) {
    for (char16_t unit : text) {
        if (unit == 0x3000 || unit == 0x3002 || (unit >= 0xFF01 && unit <= 0xFF5E)) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // Byte 0: conversion type and options; byte 1: time flags and source
    // day; then UTF-16LE units (the text).
    const std::uint8_t options = data[0];
    const std::uint8_t timeFlags = data[1];
    std::u16string text;
    for (std::size_t i = 2; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    const CWString original(text);

    ConversionSettings settings;
    settings.Type = options % 13;
    settings.UpperKind = (options >> 4) % 3 - 1;
    settings.Pinyin = (options >> 4) % 5 - 1;
    settings.Numbers = (options >> 4) % 3 - 1;
    settings.Toned = (options & 0x40) != 0;
    settings.Annotate = (options & 0x80) != 0;
    settings.PinyinPercent = 100;
    settings.AnnotationTemplate = CWString(u"汉字[拼音]");
    CWString stem = original;
    ApplyConversion(settings, stem);
    if (settings.Type >= ConvertToUpper && settings.Type <= ConvertToHalfWidth) {
        Check(stem.GetLength() == original.GetLength());
        for (int i = 0; i < original.GetLength(); ++i) {
            Check(!IsSurrogate(original[i]) || stem[i] == original[i]);
        }
    }
    if (!HasFullWidthUnits(original.View())) {
        CWString wide = original;
        conversion_detail::ToFullWidth(wide);
        conversion_detail::ToHalfWidth(wide);
        Check(wide == original);
    }

    TimeRuleSettings time;
    time.TimeTemplate = original;
    time.ChineseFormat = (timeFlags & 1) != 0;
    time.ZeroFill = (timeFlags & 2) != 0;
    const double moment = (timeFlags & 4) != 0 ? kMissingFileTime : 45000.0 + (timeFlags >> 3) * 397.123;
    const CWString name = BuildTimeText(time, moment, CWString(u"名"));
    if (original.View().find(u'[') == std::u16string_view::npos) {
        Check(name == original);
    }
    return 0;
}
