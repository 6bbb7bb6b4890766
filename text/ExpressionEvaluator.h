#pragma once
// The notepad's calculator: the value of an arithmetic expression written as
// text, such as "(1+2)×3=" or "１０÷４". The whole text must read as one
// expression: operands (digits with at most one point, a "-" in front making
// it negative, or a parenthesised expression) joined by operators; only "("
// left open at the end is closed there.
//
// Levels, highest first: "^" power and "&" square root; "%" remainder and "\"
// integer quotient; "*" and "/"; "+" and "-"; each level left to right. "×"
// and "x" stand for "*", "÷" for "/", full-width forms for their ASCII forms.
//
// Numbers are exact: every operand is the decimal written, held as a rational
// number, and "+ - * / \ %" and "^" with a whole exponent give the exact
// rational result whatever its size, so 98765432109876.54-98765432109876.53 is
// 0.01 and (-1)^N takes its sign from N's parity. "\" truncates the exact
// quotient (0 for a divisor within one millionth of zero); "%" is the
// remainder of the exact whole parts, with the sign of the dividend.
//
// Only "&" (square root) and "^" with an exponent that is not whole may give
// a real, and only where the value is not rational: 4&1 is 2 and 8^(1/3) is
// 2, exactly. A real is held between two bounds in arbitrary precision
// (MPFR), raised until every digit to be written is sure, and written as an
// exact value of its size is (rounded half away from zero to 10 decimals, 15
// within a millionth of zero, all its whole digits); where that would be a
// whole number and the real may not be one, with more decimals, up to 15,
// and a real within half of the 15th decimal of a whole number written with
// its 15 zeros (2.000000000000000), so a real never reads as exact. A root or
// a power not whole of a value below zero is no value, and one whose bounds
// cannot tell, like "\" and "%" of a real whose whole part they leave open,
// or a real whose digits stay open, is no value once the precision reaches
// its cap (twice the bits of the largest number its reals met, and 4,096
// more). Each run at a precision is charged to the line's work, and a run
// whose cost, known from the run before at its own precision, would pass the
// line's limit is not started.
//
// Bounded cost: a number whose numerator or denominator could pass about
// ExpressionMaxDigits digits is no value. For a power, a product or a
// quotient the bound is found from bit lengths before it is computed, so
// 2^10000000 is refused at once; a sum, never longer than twice the limit, is
// measured after. Every operation is charged as its cost was measured here
// (by its operands' bit lengths: products, quotients, gcds, decimal texts),
// the text read and each operand and parenthesis included; a line that would
// cost more than ExpressionLineWork has no value, and a caller that runs many
// lines hands each the same ExpressionBudget, which bounds them all.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <memory>
#include <string_view>

// The program-wide pattern texts of the evaluator's checks, never changed.
namespace ExpressionPatterns {
// Runs that are neither digits, points, operators nor parentheses.
inline constexpr std::u16string_view StrayCharsPattern = uR"re([^\d\.\+\-\*\/%\\\^\&\(\)]+)re";
// As above, but white space and "=" are allowed: a match means "not an expression".
inline constexpr std::u16string_view NonExpressionPattern = uR"re([^\d\.\+\-\*\/%\\\^\&\(\)\s\=]+)re";
// The eight operator characters.
inline constexpr std::u16string_view OperatorClassPattern = uR"re([\+\-\*\/%\\\^\&])re";
inline constexpr std::u16string_view DigitPattern = uR"re(\d)re";
} // namespace ExpressionPatterns

// What Evaluate gives for a text that is not an expression or has no value
// (division by zero, a number too large (see below), a real that is not a
// finite number or of which no digit is sure, a ")" without "(").
inline constexpr double ExpressionFailureValue = -2147483648.0;

// The most decimal digits a number written may have. A numerator or a
// denominator a line computes may have some 20 digits more (332,257 bits);
// a line whose numbers could grow past that has no value.
inline constexpr int ExpressionMaxDigits = 100000;

// Work is counted in units of about a nanosecond of this machine's time.
// One line may cost this much (about 0.15 s)...
inline constexpr double ExpressionLineWork = 150e6;
// ...and one press of the notepad's calculation, whatever its lines, this
// much (about 0.5 s), so the window answers within a second.
inline constexpr double ExpressionPressWork = 500e6;

// The work a run of lines may still do. A line evaluated with a budget
// spends from it (its text first, then every operation); when a line finds
// the budget too small for what it must do next, the budget is exhausted:
// that line has no value, and the caller stops there.
class ExpressionBudget {
public:
    explicit ExpressionBudget(double work = ExpressionPressWork) : m_left(work) {}
    double Left() const { return m_left; }
    bool Exhausted() const { return m_exhausted; }
    // Takes `units` when they are left; otherwise marks the budget exhausted.
    bool Spend(double units);
    // Lines that had no value because they would cost more than a line may
    // (found before that work where their operands' sizes tell it), or
    // because a number of theirs passes the size limit.
    int LinesOverLimit() const { return m_linesOverLimit; }
    void NoteLineOverLimit() { ++m_linesOverLimit; }

private:
    double m_left;
    bool m_exhausted = false;
    int m_linesOverLimit = 0;
};

namespace expression_detail {
// The exact rational value, kept out of this header so that its users need
// not know the arithmetic library.
struct ExactNumber;
} // namespace expression_detail

// A value with how it is held. Exact values are rational numbers in Number;
// Real is then the nearest real of the value rounded to 10 decimals (an
// infinity when no real is that large). A real holds in Number the value it
// is written as, and in Real the same rounded to 10 decimals.
struct ExpressionValue {
    bool Valid = false;
    bool Exact = false;
    double Real = 0.0;
    std::shared_ptr<const expression_detail::ExactNumber> Number;
};

// The value as text, in fixed notation with trailing zeros removed. An exact
// value is rounded half away from zero to 10 decimals (one within a millionth
// of zero is not rounded, only written to 15 decimals), all its whole digits
// written. A real is written as said above ("1.4142135624",
// "2.000000000000000"). No value is written as an empty text.
CWString ExpressionValueText(const ExpressionValue& value);
// The value rounded to 10 decimals as above, then rounded again to
// `decimals` decimals and written the same way; a value within a millionth
// of zero is not rounded again.
CWString ExpressionRoundedText(const ExpressionValue& value, int decimals);

class rg_QiaolunShuZhiBiaoDaShiYunSuanLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunShuZhiBiaoDaShiYunSuanLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunShuZhiBiaoDaShiYunSuanLei")

public:
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei();
    // A copy compiles its own patterns: the engines keep per-match state.
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei(const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other);
    rg_QiaolunShuZhiBiaoDaShiYunSuanLei& operator=(const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other);
    ~rg_QiaolunShuZhiBiaoDaShiYunSuanLei() override;

    // The value rounded to 10 decimals, or ExpressionFailureValue. The text is
    // rewritten with its normalised form (full-width folded, blanks removed,
    // "×" "x" "÷" replaced, and "=" removed when it is an expression), so
    // callers pass a copy.
    double Evaluate(CWString& text);
    // The same, with the value held exactly; Valid is false where the text
    // has no value. Evaluate also fails where the value is too large for a
    // real.
    ExpressionValue EvaluateValue(CWString& text);
    // The same, spending from `budget` (see ExpressionBudget); a line that
    // exhausts it has no value.
    ExpressionValue EvaluateValue(CWString& text, ExpressionBudget& budget);

    // Whether the text holds an operator once normalised: a text that does
    // not is no expression, found in one pass without a copy (a page's
    // lines are mostly such).
    static bool MayBeExpression(std::u16string_view text);

    // Nothing to copy beyond the base: the patterns are the same for every evaluator.
    void CopyFrom(const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other) { CBaseObject::CopyFrom(other); }

private:
    struct Engines;
    std::unique_ptr<Engines> m_engines;
};
