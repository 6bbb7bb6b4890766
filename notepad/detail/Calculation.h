#pragma once
// The text side of the notepad's calculation: which part of a line is the
// expression, the result text, and a selection's lines calculated one by one.

#include "base/CWString.h"
#include "text/ExpressionEvaluator.h"

#include <vector>

namespace notepad_detail {

// Texts this long or longer are not calculated while typing.
inline constexpr int kMaxTypedExpressionLength = 10000;

// "=" + the value rounded to 2 decimals, followed by "(" + the value as
// ExpressionValueText writes it + ")" when the rounding changed its text.
CWString CalculationResultText(const ExpressionValue& value);
// The same for a real.
CWString CalculationResultText(double value);
// The line with every full-width "＝" read as "=", cut before its first "=".
CWString ExpressionPart(const CWString& line);
// The line's expression part as the evaluator normalised it, followed by the
// result text; false (and `out` untouched) when the part is no expression.
bool CalculateLine(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, CWString& out);
// One line of a text and the line end that closed it (empty for the last).
struct TextLine {
    CWString Text;
    CWString End;
    bool operator==(const TextLine&) const = default;
};
// The text's lines, split at every line end the editor shows (CR LF, LF and
// CR alike): empty lines between two line ends stay, a line end at the very
// end gives no further line.
std::vector<TextLine> SplitTextLines(const CWString& text);
// Each line of the text calculated, or kept as it is when it is no
// expression; every line end stays as it was.
CWString CalculateTextLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text);

} // namespace notepad_detail
