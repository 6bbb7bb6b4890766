#include "notepad/detail/Calculation.h"

#include "text/ExpressionEvaluator.h"

#include <string>
#include <string_view>

namespace notepad_detail {

CWString CalculationResultText(const ExpressionValue& value) {
    const CWString full = ExpressionValueText(value);
    const CWString shown = ExpressionRoundedText(value, 2);
    return shown == full ? u"=" + full : u"=" + shown + u"(" + full + u")";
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

CWString CalculationStoppedText(const CalculationPress& press) {
    if (!press.Stopped) {
        return {};
    }
    const CWString reason = CWString::Const(u"（超出单次运算的限度）");
    if (press.LinesDone == 0) {
        return CWString::Const(u"未运算") + reason;
    }
    return CWString::Const(u"已运算前 ") + CWString::FromUtf8(std::to_string(press.LinesDone)) +
           CWString::Const(u" 行, 其余未运算") + reason;
}

bool CalculateLine(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, CWString& out,
                   CalculationPress& press) {
    if (press.Stopped) {
        return false;
    }
    CWString expression = ExpressionPart(line);
    const ExpressionValue value = evaluator.EvaluateValue(expression, press.Budget);
    if (press.Budget.Exhausted()) {
        press.Stopped = true;
        return false;
    }
    if (!value.Valid) {
        ++press.LinesDone;
        return false;
    }
    expression += CalculationResultText(value);
    const long long growth = static_cast<long long>(expression.GetLength()) - line.GetLength();
    if (growth > press.TextLeft) {
        press.Stopped = true;
        return false;
    }
    press.TextLeft -= growth;
    ++press.LinesDone;
    out = std::move(expression);
    return true;
}

bool CalculateLine(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, CWString& out) {
    CalculationPress press;
    return CalculateLine(evaluator, line, out, press);
}

std::vector<TextLine> SplitTextLines(const CWString& text) {
    const std::u16string_view units = text.View();
    std::vector<TextLine> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = units.find_first_of(u"\r\n", start);
        if (found == std::u16string_view::npos) {
            break;
        }
        const std::size_t length = units.substr(found, 2) == u"\r\n" ? 2 : 1;
        lines.push_back({CWString(units.substr(start, found - start)), CWString(units.substr(found, length))});
        start = found + length;
    }
    if (start < units.size() || lines.empty()) {
        lines.push_back({CWString(units.substr(start)), CWString()});
    }
    return lines;
}

CWString CalculateTextLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text,
                            CalculationPress& press) {
    CWString result;
    for (const TextLine& line : SplitTextLines(text)) {
        CWString calculated;
        result += CalculateLine(evaluator, line.Text, calculated, press) ? calculated : line.Text;
        result += line.End;
    }
    return result;
}

CWString CalculateTextLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text) {
    CalculationPress press;
    return CalculateTextLines(evaluator, text, press);
}

} // namespace notepad_detail
