// The regex and wildcard rules on any pattern, replacement and name, lone
// surrogates included: never a crash or a hang; a failed replace leaves the
// name exactly as it was; no placeholder of a lone surrogate ever reaches a
// new name; the surrogate mapping always maps back.
#include "base/CWString.h"
#include "rename/RegexReplace.h"
#include "rename/RuleLogic_Regex.h"
#include "rename/RuleLogic_Wildcard.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // Byte 0: options; then UTF-16LE units, fields cut at U+0001: pattern,
    // replacement, name.
    const std::uint8_t options = data[0];
    std::u16string fields[3];
    int field = 0;
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 1 && field < 2) {
            ++field;
            continue;
        }
        fields[field].push_back(unit);
    }
    const CWString pattern(fields[0]);
    const CWString replacement(fields[1]);
    const CWString name(fields[2]);

    if (!rename_detail::HasSurrogatePlaceholder(name.View())) {
        Check(rename_detail::UnmapLoneSurrogates(rename_detail::MapLoneSurrogates(name.View()).View()) == name);
    }

    RegexRuleSettings settings;
    const CWString count = (options & 2) ? CWString(u"替换1次") : CWString(u"全部");
    if (options & 1) {
        PrepareWildcardRule(settings, pattern, replacement, count);
    } else {
        PrepareRegexRule(settings, pattern, replacement, count);
    }
    CRegexReplacer replacer;
    rg_WenJianGaiMingChuanCanLei record;
    record.NameStem = name;
    const RegexStatus status = ApplyRegexRule(settings, (options & 4) != 0, replacer, record);
    if (status != RegexStatus::Matched) {
        Check(record.NameStem == name);
    }
    // A replacement with lone surrogates of its own can form any pair.
    const bool placeholdersGiven = rename_detail::HasSurrogatePlaceholder(name.View()) ||
                                   rename_detail::HasSurrogatePlaceholder(settings.MatchPattern.View()) ||
                                   rename_detail::HasLoneSurrogate(replacement.View()) ||
                                   rename_detail::HasSurrogatePlaceholder(replacement.View());
    if (!placeholdersGiven) {
        Check(!rename_detail::HasSurrogatePlaceholder(record.NameStem.View()));
    }
    return 0;
}
