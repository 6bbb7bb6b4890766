#pragma once
// The text side of the notepad's calculation: which part of a line is the
// expression, the result text, and a selection's lines calculated one by one.

#include "base/CWString.h"
#include "text/ExpressionEvaluator.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace notepad_detail {

// Texts this long or longer are not calculated while typing.
inline constexpr int kMaxTypedExpressionLength = 10000;
// The most one press of the calculation may add to the page, in UTF-16 code
// units (a few values of the largest size).
inline constexpr long long kPressTextGrowth = 1000000;

// What a press spends besides the evaluator's own work, in its units (about
// a ns here, Release): taking a line, with the checks and copies any line
// goes through whatever it holds; each byte of a line walked; and putting a
// run of calculated lines back into the page, once per run and per byte
// written (the editor keeps the old text for undo, notes every change, and
// wraps and lays out the new lines). Measured on the real window: about 3
// us a run apart from the others (a page of 66,000 separate values, wrapping
// on; charged with some room, as machines differ), about 90 ns a byte of
// lines of a few bytes, and 2 to 3 us a byte of
// a line of some thousands of bytes and more ("=" after 7^1600+0.008 to
// 7^106420+0.008), whose layout measures every character against the ones
// around it.
inline constexpr double kPressLineWork = 40.0;
inline constexpr double kPressByteWork = 5.0;
inline constexpr double kPressRunWork = 5000.0;
inline constexpr double kPressWrittenByteWork = 100.0;
inline constexpr double kPressLongLineBytes = 100.0;
inline constexpr double kPressLongLineByteWork = 2000.0;
// Writing one line of `bytes` back into the page, as charged.
inline double WritingWork(double bytes) {
    return kPressWrittenByteWork * bytes + kPressLongLineByteWork * std::max(0.0, bytes - kPressLongLineBytes);
}

// One press of the calculation (F2, or "=" or Enter on a line): one budget
// of work for all its lines and what is done with them, and one for the
// text they add. Once either is spent the press stops: the lines done stay,
// the rest are left as they were.
struct CalculationPress {
    ExpressionBudget Budget;
    long long TextLeft = kPressTextGrowth;
    // Lines taken, calculated or kept as no expression, before any stop.
    int LinesDone = 0;
    bool Stopped = false;
};
// What the status bar says after a press that stopped, or that left lines
// without a value because each alone would cost more than a line may
// (empty when neither).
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

// Lines in a row that got a value: bytes [Start, End) of the text walked,
// line ends between them included, and the UTF-8 text that takes their place.
struct CalculatedRun {
    std::size_t Start = 0;
    std::size_t End = 0;
    std::string Text;
};
// The press over a UTF-8 text walked in place (the editor's own bytes): each
// line paid for (kPressLineWork, its bytes) before it is looked at, and each
// line with a value paid for as it will be written back. Only lines that got
// a value are in the runs, in order; none when no line did.
std::vector<CalculatedRun> CalculateTextRuns(rg_QiaolunShuZhiBiaoDaShiYunSuanLei& evaluator, std::string_view text,
                                             CalculationPress& press);

} // namespace notepad_detail
