#pragma once
// The text side of the notepad's calculation: which part of a line is the
// expression, the result text, and a selection's lines calculated one by one.

#include "base/CWString.h"
#include "text/ExpressionEvaluator.h"

#include <vector>

namespace notepad_detail {

// Texts this long or longer are not calculated while typing.
inline constexpr int kMaxTypedExpressionLength = 10000;
// The most one press of the calculation may add to the page, in UTF-16 code
// units (a few values of the largest size).
inline constexpr long long kPressTextGrowth = 1000000;

// One press of the calculation (F2, or "=" or Enter on a line): one budget
// of work for all its lines and one for the text they add. Once either is
// spent the press stops: the lines done stay, the rest are left as they were.
struct CalculationPress {
    ExpressionBudget Budget;
    long long TextLeft = kPressTextGrowth;
    // Lines taken, calculated or kept as no expression, before any stop.
    int LinesDone = 0;
    bool Stopped = false;
};
// What the status bar says after a press that stopped (empty when it did not).
CWString CalculationStoppedText(const CalculationPress& press);

// "=" + the value rounded to 2 decimals, followed by "(" + the value as
// ExpressionValueText writes it + ")" when the rounding changed its text.
CWString CalculationResultText(const ExpressionValue& value);
// The line with every full-width "＝" read as "=", cut before its first "=".
CWString ExpressionPart(const CWString& line);
// The line's expression part as the evaluator normalised it, followed by the
// result text; false (and `out` untouched) when the part is no expression or
// the press stopped at this line (press.Stopped then set).
bool CalculateLine(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& line, CWString& out,
                   CalculationPress& press);
// The same as a press of its own.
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
// expression; every line end stays as it was. From a line where the press
// stops on, the text stays as it was.
CWString CalculateTextLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text,
                            CalculationPress& press);
CWString CalculateTextLines(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, const CWString& text);

} // namespace notepad_detail
