#include "rename/RuleLogic_Numbering.h"

#include "base/NumberText.h"
#include "rename/NumberingFileVariables.h"
#include "rename/NumberingTexts.h"
#include "rename/rg_YinYongBianLiangShuJuLei.h"
#include "text/NumberTexts.h"

#include <algorithm>

namespace {

// Two's-complement wrap instead of undefined overflow: huge start or step
// values the user typed must not break the run.
std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t WrappingMultiply(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

CWString PaddedDigits(const NumberingRuleSettings& settings, std::int32_t rowCount) {
    const CWString digits = Int64ToText(settings.Counter);
    if (settings.ZeroPadIndex == ZeroPadNone) {
        return digits;
    }
    const std::int64_t last =
        WrappingAdd(WrappingAdd(settings.StartNumber, WrappingMultiply(rowCount, settings.Step)), -1);
    std::int32_t width = DecimalDigitCount(last);
    if (settings.ZeroPadIndex != ZeroPadAuto) {
        width = std::max(width, settings.ZeroPadIndex);
    }
    const std::int32_t zeros = width - DecimalDigitCount(settings.Counter);
    return zeros > 0 ? CWString::Repeat(u'0', zeros) + digits.View() : digits;
}

} // namespace

void PrepareNumberingRule(NumberingRuleSettings& settings, const NumberingRuleInputs& inputs) {
    settings.StartNumber = ReadInt64Field(inputs.StartText);
    settings.Counter = settings.StartNumber;
    settings.Step = ReadInt64Field(inputs.StepText);
    settings.ZeroPadIndex = inputs.ZeroPadIndex;
    settings.NumberType = inputs.NumberType;
    settings.Separator = inputs.Separator;
    settings.PerFolder = inputs.PerFolder ? 1 : 0;
    settings.Template = inputs.Template;
    settings.TemplateIsFileName = settings.Template == u"[文件名]" ? 1 : 0;
    settings.TemplateVariableMask = BuildTemplateVariableMask(settings.Template);
    BuildReferenceVariables(settings.ReferenceVariables, settings.Template, inputs.RandomWordGroup,
                            inputs.SequentialWordGroup);
    settings.Position = inputs.Position;
}

CWString FormatNumber(const NumberingRuleSettings& settings, std::int32_t rowCount) {
    switch (settings.NumberType) {
    case NumberAsDigits:
        return PaddedDigits(settings, rowCount);
    case NumberAsLowerLetters:
    case NumberAsUpperLetters:
        return NumberToLetters(settings.Counter, settings.NumberType == NumberAsUpperLetters);
    case NumberAsSimplifiedChinese:
    case NumberAsFinancialChinese:
        return NumberToChineseNumerals(static_cast<double>(settings.Counter),
                                       settings.NumberType == NumberAsSimplifiedChinese);
    default:
        // No valid number type: no number.
        return CWString();
    }
}

std::int32_t ApplyNumberingRule(NumberingRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record) {
    if (settings.Position <= NumberOnRight) {
        if (settings.PerFolder && record.FolderPath != record.PreviousFolder) {
            record.PreviousFolder = record.FolderPath;
            settings.Counter = settings.StartNumber;
        }
        settings.NumberText = FormatNumber(settings, record.RowCount);
        if (!settings.Separator.IsEmpty()) {
            if (settings.Position == NumberOnLeft) {
                settings.NumberText += settings.Separator;
            } else if (settings.Position == NumberOnRight) {
                settings.NumberText = settings.Separator + settings.NumberText.View();
            }
        }
    }
    if (!settings.TemplateIsFileName) {
        record.NameStem = settings.Template;
        if (!PutFileVariables(settings.TemplateVariableMask, record, record.NameStem)) {
            record.NameStem.Empty();
            settings.Counter = WrappingAdd(settings.Counter, settings.Step);
            return kRowCannotBeNamed;
        }
        PutReferenceVariables(settings.ReferenceVariables, record.NameStem);
    }
    if (settings.Position == NumberOnLeft) {
        record.NameStem = settings.NumberText + record.NameStem.View();
    } else if (settings.Position == NumberOnRight) {
        record.NameStem += settings.NumberText;
    }
    settings.Counter = WrappingAdd(settings.Counter, settings.Step);
    return 0;
}
