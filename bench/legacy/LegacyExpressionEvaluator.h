#pragma once
// The expression evaluator as it was before it computed exactly (binary reals
// with an error bound, integers exact within 128 bits), kept only so that the
// benchmark can time the exact one beside it. Not part of the program.
// The notepad's calculator: the value of an arithmetic expression written as
// text, such as "(1+2)×3=" or "１０÷４". The whole text must read as one
// expression: operands (digits with at most one point, a "-" in front making
// it negative, or a parenthesised expression) joined by operators; only "("
// left open at the end is closed there. Integers are held exactly (128 bits)
// as long as they fit, anything else as a real.
//
// Levels, highest first: "^" power and "&" square root; "%" remainder and "\"
// integer quotient; "*" and "/"; "+" and "-"; each level left to right. "×"
// and "x" stand for "*", "÷" for "/", full-width forms for their ASCII forms.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <memory>
#include <string_view>

namespace legacy {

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
// (division by zero, a result that is not a finite number, a real of which no
// digit is sure, a ")" without "(").
inline constexpr double ExpressionFailureValue = -2147483648.0;

__extension__ typedef __int128 ExactInteger;

// A value with how it is held: Exact values are whole numbers in Integer
// (Real is the nearest real); the others are reals rounded to 10 decimals,
// at most Error away from the value of the decimals written (0: no
// rounding known, the value is the real itself).
struct ExpressionValue {
    bool Valid = false;
    bool Exact = false;
    ExactInteger Integer = 0;
    double Real = 0.0;
    double Error = 0.0;
};

// Reals below this are written in fixed notation, larger ones in scientific.
inline constexpr double ExpressionFixedLimit = 1e15;

// The value as text: an exact integer in all its digits; a real with at most
// 15 significant digits (DBL_DIG) and none its Error leaves unsure, trailing
// zeros removed, in fixed notation ("0.125") while it is below
// ExpressionFixedLimit and its units are held, else in scientific notation
// ("9.9999999998e+21"), so a real never looks like an exact integer.
CWString ExpressionValueText(const ExpressionValue& value);
// Whether a real is written in scientific notation (see above).
bool ExpressionNeedsScientific(const ExpressionValue& value);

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
    // The same, with integers held exactly; Valid is false where Evaluate
    // gives ExpressionFailureValue.
    ExpressionValue EvaluateValue(CWString& text);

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

} // namespace legacy
