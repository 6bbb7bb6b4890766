#pragma once
// The notepad's calculator: the value of an arithmetic expression written as
// text, such as "(1+2)×3=" or "１０÷４". The evaluator works by rewriting: the
// leftmost operation (number, operator, number) of the highest remaining level
// is replaced by the text of its value until none is left; parentheses are
// reduced innermost first the same way.
//
// Levels, highest first: "^" power and "&" square root; "%" remainder and "\"
// integer quotient; "*" and "/"; "+" and "-". "×" and "x" stand for "*", "÷"
// for "/", full-width forms for their ASCII forms.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <memory>
#include <string_view>

// The program-wide pattern texts of the evaluator, never changed.
namespace ExpressionPatterns {
// An operand: a "-" that does not follow a digit, then digits and points; or digits and points.
inline constexpr std::u16string_view NumberPattern = uR"re(((?<!\d)\-[\d\.]+|[\d\.]+))re";
inline constexpr std::u16string_view PowerRootOperators = uR"re((\^|\&))re";
inline constexpr std::u16string_view RemainderQuotientOperators = uR"re((%|\\))re";
inline constexpr std::u16string_view MulDivOperators = uR"re((\*|\/))re";
inline constexpr std::u16string_view AddSubOperators = uR"re((\+|\-))re";
// Runs that are neither digits, points, operators nor parentheses.
inline constexpr std::u16string_view StrayCharsPattern = uR"re([^\d\.\+\-\*\/%\\\^\&\(\)]+)re";
// As above, but white space and "=" are allowed: a match means "not an expression".
inline constexpr std::u16string_view NonExpressionPattern = uR"re([^\d\.\+\-\*\/%\\\^\&\(\)\s\=]+)re";
// The eight operator characters.
inline constexpr std::u16string_view OperatorClassPattern = uR"re([\+\-\*\/%\\\^\&])re";
inline constexpr std::u16string_view DigitPattern = uR"re(\d)re";
} // namespace ExpressionPatterns

// What Evaluate gives for a text that is not an expression or has no value
// (division by zero, a result that is not a finite number, unbalanced ")").
inline constexpr double ExpressionFailureValue = -2147483648.0;

enum class OperatorLevel {
    PowerRoot = 1,
    RemainderQuotient = 2,
    MulDiv = 3,
    AddSub = 4,
};

// NumberPattern, the level's operator pattern and NumberPattern again: groups
// 1 to 3 are the left operand, the operator and the right operand.
CWString LevelPattern(OperatorLevel level);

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
    // Reduces a text without parentheses level by level; returns the final
    // text, also left in the argument. `failed`, when given, tells whether an
    // operation had no value; the text then stops before that operation.
    CWString EvaluateFlat(CWString& text, bool* failed = nullptr);
    // Performs every operation of one level, left to right. False when an
    // operation had no value (see ExpressionFailureValue) or the engine gave up.
    bool ApplyOperatorLevel(OperatorLevel level, CWString& text);

    // Nothing to copy beyond the base: the patterns are the same for every evaluator.
    void CopyFrom(const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other) { CBaseObject::CopyFrom(other); }

private:
    struct Engines;
    std::unique_ptr<Engines> m_engines;
};

namespace expression_detail {
// The C library's atof restricted to what an operand can be: an optional
// sign, digits and one point; reading stops at the first other unit; no
// number gives 0. Locale-independent; no "inf", "nan", exponents or hex. A
// value too large for a double reads as an infinity.
double ReadLeadingNumber(std::u16string_view text);
} // namespace expression_detail
