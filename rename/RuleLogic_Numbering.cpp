/*
 * Builds each row's name from a running counter. Unless the template is just the file-name marker,
 * the template is also filled with file variables and reference variables. PrepareNumberingRule
 * must run once before the rows: it parses the start and step, resets Counter and scans the
 * template. For each row, ApplyNumberingRule resets the counter on a folder change when PerFolder
 * is set, writes NumberText, fills the template into NameStem and puts NumberText on the chosen
 * side. It then advances Counter by Step. FormatNumber and the helpers all read Counter,
 * StartNumber and Step from the same settings.
 */
#include "rename/RuleLogic_Numbering.h"

#include "base/NumberText.h"
#include "rename/NumberingFileVariables.h"
#include "rename/NumberingTexts.h"
#include "rename/rg_YinYongBianLiangShuJuLei.h"
#include "text/NumberTexts.h"

#include <algorithm>
#include <new>

namespace {

// Two's-complement wrap instead of undefined overflow: huge start or step
// values the user typed must not break the run.
std::int64_t WrappingAdd(std::int64_t a, std::int64_t b) {
    // Unsigned addition wraps modulo 2^64. Converting back gives the two's-complement result, so
    // INT64_MAX + 1 yields INT64_MIN.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t WrappingMultiply(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Appends the counter in decimal, zero padded; no allocation once `out` has
// room, as a run writes one number per row.
void AppendPaddedDigits(const NumberingRuleSettings& settings, std::int32_t rowCount, CWString& out) {
    if (settings.ZeroPadIndex != ZeroPadNone) {
        const std::int64_t last =
            WrappingAdd(WrappingAdd(settings.StartNumber, WrappingMultiply(rowCount, settings.Step)), -1);
        std::int32_t width = DecimalDigitCount(last);
        if (settings.ZeroPadIndex != ZeroPadAuto) {
            // A fixed index can only widen the padding. For example, index 2 with a value of 120
            // above still pads to 3 digits.
            width = std::max(width, settings.ZeroPadIndex);
        }
        // If the counter already has width digits or more, the loop does not run. For example,
        // width 3 and counter 7 give "007".
        for (std::int32_t zeros = width - DecimalDigitCount(settings.Counter); zeros > 0; --zeros) {
            out += u'0';
        }
    }
    out.AppendInt(settings.Counter);
}

// NumberText: the number as FormatNumber gives it with the separator on the
// side the position says, written in place.
void WriteNumberText(NumberingRuleSettings& settings, std::int32_t rowCount) {
    CWString& out = settings.NumberText;
    // For a number on the right, the separator sits between the name and the number, so it is
    // written first. On the left, it is written after the number (below).
    const bool separatorFirst = settings.Position == NumberOnRight && !settings.Separator.IsEmpty();
    // Digits are written straight into NumberText so its buffer is reused from row to row. The
    // other number types build a new text through FormatNumber.
    if (settings.NumberType == NumberAsDigits) {
        out.Empty();
        if (separatorFirst) {
            out += settings.Separator;
        }
        AppendPaddedDigits(settings, rowCount, out);
    } else {
        out = FormatNumber(settings, rowCount);
        if (separatorFirst) {
            out.Insert(0, settings.Separator.View());
        }
    }
    if (settings.Position == NumberOnLeft && !settings.Separator.IsEmpty()) {
        out += settings.Separator;
    }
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
    // Only a template exactly equal to the marker counts. ApplyNumberingRule then keeps the
    // current NameStem and fills in no variables.
    settings.TemplateIsFileName = settings.Template == u"[文件名]" ? 1 : 0;
    settings.TemplateVariableMask = BuildTemplateVariableMask(settings.Template);
    BuildReferenceVariables(settings.ReferenceVariables, settings.Template, inputs.RandomWordGroup,
                            inputs.SequentialWordGroup);
    settings.Position = inputs.Position;
}

CWString FormatNumber(const NumberingRuleSettings& settings, std::int32_t rowCount) {
    switch (settings.NumberType) {
    case NumberAsDigits: {
        CWString digits;
        AppendPaddedDigits(settings, rowCount, digits);
        return digits;
    }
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

std::int32_t ApplyNumberingRule(NumberingRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record,
                                CWString* problem, ListedEntryLook* entries) {
    // Positions above NumberOnRight, such as NumberNowhere, skip both the per-folder reset and the
    // writing of NumberText.
    if (settings.Position <= NumberOnRight) {
        // The counter restarts whenever FolderPath differs from the PreviousFolder stored in the
        // record, and that stored folder is updated at the same moment.
        if (settings.PerFolder && record.FolderPath != record.PreviousFolder) {
            record.PreviousFolder = record.FolderPath;
            settings.Counter = settings.StartNumber;
        }
        WriteNumberText(settings, record.RowCount);
    }
    if (!settings.TemplateIsFileName) {
        record.NameStem = settings.Template;
        bool put = false;
        try {
            // A false return and a bad_alloc both leave put false, so both reach the failure path
            // below.
            put = PutFileVariables(settings.TemplateVariableMask, record, record.NameStem, problem, entries);
        } catch (const std::bad_alloc&) {
            // A count's work on a text too large to hold: this row only.
            if (problem) {
                *problem = RowNaming::TooLarge().Reason();
            }
        }
        // The counter still advances here, so the rows after a failed one get the same numbers
        // they would have had without the failure.
        if (!put) {
            record.NameStem.Empty();
            settings.Counter = WrappingAdd(settings.Counter, settings.Step);
            return kRowCannotBeNamed;
        }
        // Reference variables are put into the stem after the file variables have been filled.
        PutReferenceVariables(settings.ReferenceVariables, record.NameStem);
    }
    if (settings.Position == NumberOnLeft) {
        // Example: counter 7, padding width 3 and separator "_" make "007_photo" on the left and
        // "photo_007" on the right.
        record.NameStem = settings.NumberText + record.NameStem.View();
    } else if (settings.Position == NumberOnRight) {
        record.NameStem += settings.NumberText;
    }
    settings.Counter = WrappingAdd(settings.Counter, settings.Step);
    return 0;
}
