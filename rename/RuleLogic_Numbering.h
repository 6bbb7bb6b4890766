#pragma once
// The numbering rule's computation: every row gets a number counted from a
// start value by a step, written as digits, letters or Chinese numerals and
// placed before or after the row's name or a name template in which the
// file variables and the reference variables are put in row by row.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "rename/ListedFileRead.h"
#include "rename/rg_WenJianGaiMingChuanCanLei.h"

#include <cstdint>

// Index of "编号位于".
enum NumberPosition : std::int32_t {
    NumberOnLeft = 0,
    NumberOnRight = 1,
    NumberNowhere = 2,
};

// Index of "编号类型".
enum NumberFormat : std::int32_t {
    NumberAsDigits = 0,
    NumberAsLowerLetters = 1,
    NumberAsUpperLetters = 2,
    NumberAsSimplifiedChinese = 3,
    NumberAsFinancialChinese = 4,
};

// Index of "编号补零": 0 none, 1 the width of the run's last number, k (2 to
// 10) at least k digits.
enum ZeroPadding : std::int32_t {
    ZeroPadNone = 0,
    ZeroPadAuto = 1,
};

// What PrepareRule reads from the panel's controls.
struct NumberingRuleInputs {
    CWString StartText;
    CWString StepText;
    std::int32_t ZeroPadIndex = ZeroPadAuto;
    std::int32_t NumberType = NumberAsDigits;
    CWString Separator;
    bool PerFolder = false;
    CWString Template;
    std::int32_t Position = NumberOnRight;
    CWString RandomWordGroup;
    CWString SequentialWordGroup;
};

// The working fields of a run.
struct NumberingRuleSettings {
    std::int64_t Counter = 0;
    std::int64_t StartNumber = 0;
    std::int64_t Step = 0;
    std::int32_t ZeroPadIndex = 0;
    std::int32_t NumberType = 0;
    CWString Separator;
    std::int32_t PerFolder = 0;
    CWString Template;
    std::int32_t TemplateIsFileName = 0;
    std::int32_t TemplateVariableMask = 0;
    CWString NumberText; // the current row's number with its separator
    std::int32_t Position = 0;
    CObjectArray ReferenceVariables; // of rg_YinYongBianLiangShuJuLei, template order
};

// Once per run: numbers parsed, the counter reset, the template's variables found.
void PrepareNumberingRule(NumberingRuleSettings& settings, const NumberingRuleInputs& inputs);

// The counter written as the number type says, zero padding included;
// rowCount is the run's row count (for "自动" padding).
CWString FormatNumber(const NumberingRuleSettings& settings, std::int32_t rowCount);

// Once per row: NameStem becomes the new name; the counter advances by the
// step. Returns 0, or kRowCannotBeNamed when the template's file variables
// met a file they could not read or whose work could not be held; `problem`
// (may be null) then gets why. The counter advances either way. `entries`:
// the run's look at its rows' entries (see PutFileVariables).
std::int32_t ApplyNumberingRule(NumberingRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record,
                                CWString* problem = nullptr, ListedEntryLook* entries = nullptr);
