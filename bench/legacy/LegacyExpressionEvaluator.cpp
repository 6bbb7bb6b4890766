#include "bench/legacy/LegacyExpressionEvaluator.h"

#include "base/NumberText.h"
#include "base/RegexEngine.h"
#include "text/TextServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace legacy {

namespace {

using Int = ExactInteger;
__extension__ typedef unsigned __int128 UInt;

constexpr Int kIntMax = static_cast<Int>(~static_cast<UInt>(0) >> 1);
constexpr Int kIntMin = -kIntMax - 1;
// Below this a real's whole part is held exactly (2^53).
constexpr double kExactRealLimit = 9007199254740992.0;
// Significant digits a real holds (DBL_DIG): every one written is held.
constexpr int kHeldDigits = 15;

// Full-width forms to ASCII, the ideographic space and full stop included.
void FoldFullWidth(CWString& text) {
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c == 0x3000) {
            text.SetAt(i, u' ');
        } else if (c == 0x3002) {
            text.SetAt(i, u'.');
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            text.SetAt(i, static_cast<char16_t>(c - 0xFEE0));
        }
    }
}

bool HasSurrogate(const CWString& text) {
    for (const char16_t c : text.View()) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// Rounding at 10 decimals scales by 1e10 and back, which could move a real
// that has no decimals to round anyway (one written in scientific notation).
double RoundResult(double value) {
    if (!(std::fabs(value) < ExpressionFixedLimit)) {
        return value;
    }
    const double rounded = RoundHalfAway(value, 10);
    return rounded == 0.0 ? 0.0 : rounded; // no "-0"
}

// The most one rounding to a real moves a value, relative to it (2^-53).
constexpr double kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;

ExpressionValue Exact(Int value) {
    return {true, true, value, static_cast<double>(value), 0.0};
}

// Not finite is no value. `error` bounds how far the value the decimals
// written stand for may be from `value` before this real was rounded.
ExpressionValue Real(double value, double error) {
    if (!std::isfinite(value) || !std::isfinite(error)) {
        return {};
    }
    return {true, false, 0, value, error + std::fabs(value) * kUnitRoundoff};
}

// How far Real may be from the value: an exact integer is held whole until
// its real has more digits than a double keeps.
double ErrorOf(const ExpressionValue& v) {
    if (v.Exact) {
        return std::fabs(v.Real) < kExactRealLimit ? 0.0 : std::fabs(v.Real) * kUnitRoundoff;
    }
    return v.Error;
}

// A real's digits that its error leaves sure: in fixed notation the
// decimals, in scientific notation the significant digits.
int SureDecimals(double error) {
    return error > 0.0 ? static_cast<int>(std::floor(-std::log10(2.0 * error))) : std::numeric_limits<int>::max();
}

int SureDigits(const ExpressionValue& v) {
    if (v.Error <= 0.0) {
        return kHeldDigits;
    }
    if (v.Real == 0.0) {
        return 0;
    }
    const int leading = static_cast<int>(std::floor(std::log10(std::fabs(v.Real))));
    const int last = static_cast<int>(std::ceil(std::log10(2.0 * v.Error)));
    return std::min(kHeldDigits, leading - last + 1);
}

bool IsZero(const ExpressionValue& v) {
    return v.Exact ? v.Integer == 0 : v.Real == 0.0;
}

// The nearest whole number when the real is within its error of it: the
// decimals written meant it, and the real fell just beside (0.3/0.1 is
// 2.9999999999999996). Else the real itself.
double Settled(double value, double error) {
    const double nearest = std::nearbyint(value);
    return std::fabs(value - nearest) <= error ? nearest : value;
}

// The whole part, toward zero, when it is held exactly.
bool WholePart(const ExpressionValue& v, Int& whole) {
    if (v.Exact) {
        whole = v.Integer;
        return true;
    }
    if (!(v.Error < 0.5)) {
        return false; // not even the units are sure
    }
    const double t = std::trunc(Settled(v.Real, v.Error));
    if (!(std::fabs(t) < kExactRealLimit)) {
        return false;
    }
    whole = static_cast<Int>(static_cast<std::int64_t>(t));
    return true;
}

// Exact integer powers by squaring; false when a step leaves 128 bits.
bool ExactPower(Int base, Int exponent, Int& result) {
    result = 1;
    while (exponent > 0) {
        if ((exponent & 1) != 0 && __builtin_mul_overflow(result, base, &result)) {
            return false;
        }
        exponent >>= 1;
        // Every remaining bit needs the square, -1's too: (-1)^2 is 1.
        if (exponent > 0 && __builtin_mul_overflow(base, base, &base)) {
            return false;
        }
    }
    return true;
}

// a^b as a real, with how far it may be off from the errors of a and b.
ExpressionValue RealPower(const ExpressionValue& a, const ExpressionValue& b) {
    const double r = std::pow(a.Real, b.Real);
    const double ea = ErrorOf(a);
    const double eb = ErrorOf(b);
    double error = 0.0;
    if (a.Real == 0.0) {
        error = ea == 0.0 ? 0.0 : std::pow(ea, b.Real);
    } else {
        error =
            std::fabs(r) * (std::fabs(b.Real) * ea / std::fabs(a.Real) + std::fabs(std::log(std::fabs(a.Real))) * eb);
    }
    // pow itself is off by up to an ulp more than a correctly rounded operation.
    return Real(r, error + std::fabs(r) * kUnitRoundoff);
}

// Exact while both operands are and the result fits, else a real carrying
// how far it may be off; no value where the operation has none.
ExpressionValue Apply(char16_t op, const ExpressionValue& a, const ExpressionValue& b) {
    const bool exact = a.Exact && b.Exact;
    const double ea = ErrorOf(a);
    const double eb = ErrorOf(b);
    Int r = 0;
    switch (op) {
    case u'+':
        return exact && !__builtin_add_overflow(a.Integer, b.Integer, &r) ? Exact(r) : Real(a.Real + b.Real, ea + eb);
    case u'-':
        return exact && !__builtin_sub_overflow(a.Integer, b.Integer, &r) ? Exact(r) : Real(a.Real - b.Real, ea + eb);
    case u'*':
        return exact && !__builtin_mul_overflow(a.Integer, b.Integer, &r)
                   ? Exact(r)
                   : Real(a.Real * b.Real, std::fabs(a.Real) * eb + std::fabs(b.Real) * ea + ea * eb);
    case u'/': {
        if (IsZero(b)) {
            return {};
        }
        if (exact && !(a.Integer == kIntMin && b.Integer == -1) && a.Integer % b.Integer == 0) {
            return Exact(a.Integer / b.Integer);
        }
        if (!(std::fabs(b.Real) > eb)) {
            return {}; // the divisor may be zero
        }
        const double q = a.Real / b.Real;
        return Real(q, (ea + std::fabs(q) * eb) / (std::fabs(b.Real) - eb));
    }
    case u'%': {
        // Of the whole parts, with the sign of the dividend (7.9%3.5 is 1).
        Int x = 0;
        Int y = 0;
        if (!WholePart(a, x) || !WholePart(b, y) || y == 0) {
            return {};
        }
        return Exact(y == -1 ? 0 : x % y);
    }
    case u'\\': {
        if (exact && b.Integer == 0) {
            return Exact(0);
        }
        if (exact && !(a.Integer == kIntMin && b.Integer == -1)) {
            return Exact(a.Integer / b.Integer);
        }
        if (std::fabs(b.Real) < 1e-6) {
            return Real(0.0, 0.0);
        }
        if (!(std::fabs(b.Real) > eb)) {
            return {};
        }
        // The quotient of the decimals written, settled before it is cut.
        const double q = a.Real / b.Real;
        const double error = (ea + std::fabs(q) * eb) / (std::fabs(b.Real) - eb) + std::fabs(q) * kUnitRoundoff;
        const double whole = std::trunc(Settled(q, error));
        if (!std::isfinite(whole)) {
            return {};
        }
        // Sure unless the bounds reach past the next whole number.
        return {true, false, 0, whole == 0.0 ? 0.0 : whole, error < 0.5 ? 0.0 : error + 1.0};
    }
    case u'^':
        if (exact && b.Integer >= 0 && ExactPower(a.Integer, b.Integer, r)) {
            return Exact(r);
        }
        return RealPower(a, b);
    case u'&': {
        // The square root of a; b is there but unused (9&2 is 3).
        const double root = std::sqrt(a.Real);
        return Real(root, root > 0.0 ? ea / (2.0 * root) : std::sqrt(ea));
    }
    default:
        return {};
    }
}

ExpressionValue Negated(const ExpressionValue& v) {
    if (v.Exact && v.Integer != kIntMin) {
        return Exact(-v.Integer);
    }
    ExpressionValue negated = v;
    negated.Exact = false;
    negated.Real = -v.Real;
    negated.Error = ErrorOf(v);
    return negated;
}

// 1 binds tightest; 0 is no operator.
int LevelOf(char16_t op) {
    switch (op) {
    case u'^':
    case u'&':
        return 1;
    case u'%':
    case u'\\':
        return 2;
    case u'*':
    case u'/':
        return 3;
    case u'+':
    case u'-':
        return 4;
    default:
        return 0;
    }
}

// Operands and the operators between them, inside one pair of parentheses.
struct Group {
    std::vector<ExpressionValue> values;
    std::u16string operators;
    bool negated = false; // a "-" stood before its "("
};

// Level by level, each left to right: 2^3^2 is 64, 7-2-1 is 4.
ExpressionValue Reduce(Group& group) {
    for (int level = 1; level <= 4; ++level) {
        std::size_t kept = 0;
        std::size_t keptOperators = 0;
        for (std::size_t i = 0; i < group.operators.size(); ++i) {
            const char16_t op = group.operators[i];
            if (LevelOf(op) == level) {
                group.values[kept] = Apply(op, group.values[kept], group.values[i + 1]);
                if (!group.values[kept].Valid) {
                    return {};
                }
            } else {
                group.operators[keptOperators++] = op;
                group.values[++kept] = group.values[i + 1];
            }
        }
        group.operators.resize(keptOperators);
        group.values.resize(kept + 1);
    }
    return group.values.front();
}

// Digits with at most one point, one digit at least; an integer that fits
// is exact, anything else is read as a real.
bool ReadNumber(std::u16string_view text, std::size_t& i, ExpressionValue& value) {
    const std::size_t start = i;
    bool point = false;
    bool digit = false;
    bool fits = true;
    Int whole = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            digit = true;
            fits = fits && !__builtin_mul_overflow(whole, 10, &whole) &&
                   !__builtin_add_overflow(whole, static_cast<Int>(c - u'0'), &whole);
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digit) {
        return false;
    }
    value =
        !point && fits ? Exact(whole) : Real(expression_detail::ReadLeadingNumber(text.substr(start, i - start)), 0.0);
    return value.Valid;
}

// The whole text as one expression: operand, operator, operand and so on,
// where an operand is a number or a parenthesised expression, either with a
// "-" in front. Only a "(" left open at the end has a reading: closed there.
ExpressionValue Calculate(std::u16string_view text) {
    std::vector<Group> open(1);
    const auto close = [&open] {
        Group group = std::move(open.back());
        open.pop_back();
        ExpressionValue value = Reduce(group);
        if (value.Valid && group.negated) {
            value = Negated(value);
        }
        open.back().values.push_back(value);
        return value.Valid;
    };
    bool wantOperand = true;
    std::size_t i = 0;
    while (i < text.size()) {
        if (wantOperand) {
            const bool negative = text[i] == u'-';
            if (negative && ++i == text.size()) {
                return {};
            }
            if (text[i] == u'(') {
                open.emplace_back().negated = negative;
                ++i;
                continue;
            }
            ExpressionValue number;
            if (!ReadNumber(text, i, number)) {
                return {}; // "*5", "+5", "--5", "()"
            }
            open.back().values.push_back(negative ? Negated(number) : number);
            wantOperand = false;
        } else if (LevelOf(text[i]) != 0) {
            open.back().operators.push_back(text[i++]);
            wantOperand = true;
        } else if (text[i] == u')' && open.size() > 1) {
            ++i;
            if (!close()) {
                return {};
            }
        } else {
            return {}; // a ")" without "(", "2(3)", "1..2"
        }
    }
    if (wantOperand) {
        return {}; // "5+", "(1+"
    }
    while (open.size() > 1) {
        if (!close()) {
            return {};
        }
    }
    ExpressionValue value = Reduce(open.front());
    if (value.Valid && !value.Exact) {
        value.Real = RoundResult(value.Real);
        if (ExpressionNeedsScientific(value) && SureDigits(value) < 1) {
            return {}; // not even the leading digit is sure
        }
    }
    return value;
}

} // namespace

bool ExpressionNeedsScientific(const ExpressionValue& value) {
    if (value.Exact) {
        return false;
    }
    const double v = value.Real;
    const double e = value.Error;
    // Fixed while the units are sure: a decimal is, or both bounds round alike.
    const bool unitsSure = e < 0.5 && (SureDecimals(e) >= 1 || std::round(v - e) == std::round(v + e));
    return !(std::fabs(v) < ExpressionFixedLimit && unitsSure);
}

CWString ExpressionValueText(const ExpressionValue& value) {
    char buffer[64];
    char* end = buffer;
    if (value.Exact) {
        // Digits from the end; the magnitude as unsigned holds the minimum too.
        UInt magnitude = value.Integer < 0 ? -static_cast<UInt>(value.Integer) : static_cast<UInt>(value.Integer);
        char digits[48];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
            magnitude /= 10;
        } while (magnitude != 0);
        if (value.Integer < 0) {
            *end++ = '-';
        }
        while (n > 0) {
            *end++ = digits[--n];
        }
        return CWString::FromUtf8(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
    }
    const double real = value.Real == 0.0 ? 0.0 : value.Real; // no "-0"
    const double magnitude = std::fabs(real);
    const bool fixed = !ExpressionNeedsScientific(value);
    if (fixed) {
        int whole = 1;
        for (double power = 10.0; power <= magnitude; power *= 10.0) {
            ++whole;
        }
        const int decimals = std::max(0, std::min(kHeldDigits - whole, SureDecimals(value.Error)));
        end = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::fixed, decimals).ptr;
    } else {
        const int digits = std::max(1, SureDigits(value));
        end = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::scientific, digits - 1).ptr;
    }
    // Trailing zeros of the decimals go, then a bare point.
    char* const digitsEnd = fixed ? end : std::find(buffer, end, 'e');
    char* cut = digitsEnd;
    if (std::find(buffer, digitsEnd, '.') != digitsEnd) {
        while (cut[-1] == '0') {
            --cut;
        }
        if (cut[-1] == '.') {
            --cut;
        }
    }
    std::string text(buffer, cut);
    text.append(digitsEnd, end);
    return CWString::FromUtf8(text);
}

namespace expression_detail {

double ReadLeadingNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string digits;
    bool point = false;
    bool anyDigit = false;
    bool nonZeroWhole = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            nonZeroWhole = nonZeroWhole || (!point && c != u'0');
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        digits.push_back(static_cast<char>(c));
    }
    if (!anyDigit) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large when it has a whole part, else too small.
        value = nonZeroWhole ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

} // namespace expression_detail

struct rg_QiaolunShuZhiBiaoDaShiYunSuanLei::Engines {
    CRegexEngine nonExpression;
    CRegexEngine digit;
    CRegexEngine operatorClass;
    CRegexEngine strayChars;

    Engines() {
        nonExpression.Compile(ExpressionPatterns::NonExpressionPattern);
        digit.Compile(ExpressionPatterns::DigitPattern);
        operatorClass.Compile(ExpressionPatterns::OperatorClassPattern);
        strayChars.Compile(ExpressionPatterns::StrayCharsPattern);
    }
};

rg_QiaolunShuZhiBiaoDaShiYunSuanLei::rg_QiaolunShuZhiBiaoDaShiYunSuanLei() : m_engines(std::make_unique<Engines>()) {}

rg_QiaolunShuZhiBiaoDaShiYunSuanLei::rg_QiaolunShuZhiBiaoDaShiYunSuanLei(
    const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other)
    : CBaseObject(other), m_engines(std::make_unique<Engines>()) {}

rg_QiaolunShuZhiBiaoDaShiYunSuanLei&
rg_QiaolunShuZhiBiaoDaShiYunSuanLei::operator=(const rg_QiaolunShuZhiBiaoDaShiYunSuanLei& other) {
    CopyFrom(other);
    return *this;
}

rg_QiaolunShuZhiBiaoDaShiYunSuanLei::~rg_QiaolunShuZhiBiaoDaShiYunSuanLei() = default;

ExpressionValue rg_QiaolunShuZhiBiaoDaShiYunSuanLei::EvaluateValue(CWString& text) {
    FoldFullWidth(text);
    TrimBlanks(text, TrimEverywhere);
    text.Replace(u"×", u"*");
    text.Replace(u"x", u"*");
    text.Replace(u"÷", u"/");

    // Lone surrogates match no class of the engine, so the checks below would
    // let them through; a valid pair is a character the checks reject anyway.
    if (HasSurrogate(text)) {
        return {};
    }
    if (m_engines->nonExpression.Match(text.View()) != RegexStatus::NoMatch) {
        return {};
    }
    if (m_engines->digit.Match(text.View()) != RegexStatus::Matched) {
        return {};
    }
    if (m_engines->operatorClass.Match(text.View()) != RegexStatus::Matched) {
        return {};
    }
    CWString cleaned;
    const RegexStatus replaced = m_engines->strayChars.Replace(text.View(), u"", cleaned);
    if (replaced != RegexStatus::Matched && replaced != RegexStatus::NoMatch) {
        return {};
    }
    text = cleaned;
    return Calculate(text.View());
}

double rg_QiaolunShuZhiBiaoDaShiYunSuanLei::Evaluate(CWString& text) {
    const ExpressionValue value = EvaluateValue(text);
    return value.Valid ? value.Real : ExpressionFailureValue;
}

} // namespace legacy
