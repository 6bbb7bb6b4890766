#include "notepad/detail/Calculation.h"

#include "text/ExpressionEvaluator.h"

namespace notepad_detail {

CWString CalculationResultText(const ExpressionValue& value) {
    const CWString full = ExpressionValueText(value);
    const CWString shown = ExpressionRoundedText(value, 2);
    return shown == full ? u"=" + full : u"=" + shown + u"(" + full + u")";
}

CWString CalculationResultText(double value) {
    ExpressionValue real;
    real.Valid = true;
    real.Real = value;
    return CalculationResultText(real);
}

CWString ExpressionPart(const CWString& line) {
    CWString part = line;
    part.Replace(u"＝", u"=");
    const int equals = part.Find(u'=');
    if (equals >= 0) {
        part.Truncate(equals);
    }
    return part;
}

bool CalculateLine(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, CWString& out) {
    CWString expression = ExpressionPart(line);
    const ExpressionValue value = evaluator.EvaluateValue(expression);
    if (!value.Valid) {
        return false;
    }
    expression += CalculationResultText(value);
    out = std::move(expression);
    return true;
}

std::vector<CWString> SplitLines(const CWString& text, const CWString& lineEnd) {
    std::vector<CWString> lines;
    if (lineEnd.IsEmpty()) {
        lines.push_back(text);
        return lines;
    }
    int start = 0;
    for (;;) {
        const int found = text.Find(lineEnd.View(), start);
        if (found < 0) {
            break;
        }
        lines.push_back(text.Mid(start, found - start));
        start = found + lineEnd.GetLength();
    }
    if (start < text.GetLength() || lines.empty()) {
        lines.push_back(text.Mid(start));
    }
    return lines;
}

CWString CalculateLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const std::vector<CWString>& lines,
                        const CWString& lineEnd) {
    CWString result;
    bool first = true;
    for (const CWString& line : lines) {
        if (!first) {
            result += lineEnd;
        }
        first = false;
        CWString calculated;
        result += CalculateLine(evaluator, line, calculated) ? calculated : line;
    }
    return result;
}

CWString CalculateSelectedText(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text,
                               const CWString& lineEnd) {
    CWString result = CalculateLines(evaluator, SplitLines(text, lineEnd), lineEnd);
    if (!lineEnd.IsEmpty() && text.EndsWith(lineEnd.View())) {
        result += lineEnd; // the split gives no line after it, yet it is part of the text
    }
    return result;
}

} // namespace notepad_detail
