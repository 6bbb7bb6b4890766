#include "text/ExpressionEvaluator.h"

#include "base/NumberText.h"
#include "base/RegexEngine.h"
#include "text/TextServices.h"

#include <gmpxx.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

struct expression_detail::ExactNumber {
    mpq_class value;
};

namespace {

// Significant digits a real holds (DBL_DIG): every one written is held.
constexpr int kHeldDigits = 15;
// Bits of the largest numerator or denominator: every number of
// ExpressionMaxDigits digits (100,000 x log2(10) = 332,192.8) and a little
// more, so that such a number plus or times a small one has a value.
constexpr std::size_t kMaxBits = 332193 + 64;
static_assert(ExpressionMaxDigits == 100000, "kMaxBits goes with the digit limit");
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

__extension__ typedef unsigned __int128 UInt128;

std::size_t Bits(const mpz_class& z) {
    return mpz_sizeinbase(z.get_mpz_t(), 2);
}

// ---- what operations cost ----

// GMP's time here, in ns, for operands of 64 x 2^k bits (k = 0 to 13, up to
// 524,288 bits): a product of two such numbers, their gcd, a quotient of
// twice that length by one, the decimal text of one and reading one from its
// text. Measured with GMP 6 on one core of this machine, the worse of two
// runs on a busy machine (the cores all taken), so a line's charge holds when
// the program shares the machine.
constexpr double kProductCost[] = {44, 44, 51, 87, 220, 623, 1842, 5009, 12803, 45010, 120814, 335997, 816331, 2760853};
constexpr double kGcdCost[] = {128,   273,    824,    1630,    3638,    7444,     18823,
                               46973, 149293, 588905, 2028272, 5292105, 14108797, 42391725};
constexpr double kQuotientCost[] = {50,   52,    106,   138,    346,    724,     2266,
                                    7593, 28161, 85017, 242542, 692820, 3551632, 7038411};
constexpr double kTextCost[] = {104,   158,   271,    510,    1164,   2514,    5757,
                                13016, 33906, 113392, 325478, 957807, 3211715, 6963845};
constexpr double kReadCost[] = {86,   108,   181,   318,    579,    1162,    2515,
                                6093, 27297, 59636, 167347, 468190, 1507248, 3546440};
// What any call costs, whatever its operands: most of the cost below 1,000 bits.
constexpr double kCallCost = 40.0;
// An operation of the 128-bit fast path; an operand or a parenthesis read.
constexpr double kSmallOperationCost = 80.0;
constexpr double kTokenCost = 60.0;
// Each unit of a line's text, for the passes over it before it is read
// (folding, the checks, the copies) and what the editor does with a line that
// long; set so that a press reads a few megabytes at most.
constexpr double kTextUnitCost = 80.0;
// Each digit written, for the copies a long text goes through on its way to
// the page (fresh memory is slow to touch here).
constexpr double kWrittenDigitCost = 60.0;

// The table's cost at `bits`, between its points as a power of the size;
// past the last point as n log2(n)^2.
template <std::size_t N> double CostAt(const double (&table)[N], double bits) {
    if (bits <= 64.0) {
        return table[0];
    }
    const double k = std::log2(bits / 64.0);
    const auto i = static_cast<std::size_t>(k);
    if (i + 1 >= N) {
        const double last = 64.0 * std::exp2(static_cast<double>(N - 1));
        const double ratio = std::log2(bits) / std::log2(last);
        return table[N - 1] * (bits / last) * ratio * ratio;
    }
    const double f = k - static_cast<double>(i);
    return table[i] * std::pow(table[i + 1] / table[i], f);
}

// Below a limb (64 bits) a number costs as one.
double ProductCost(double x, double y) {
    const double big = std::max({x, y, 64.0});
    const double small = std::max(std::min(x, y), 64.0);
    // An unbalanced product is made of products of the shorter length.
    return kCallCost + big / small * std::max(0.0, CostAt(kProductCost, small) - kCallCost);
}

// x bits by y bits.
double QuotientCost(double x, double y) {
    const double q = std::max(x - y, 0.0) + 64.0;
    const double d = std::max(y, 64.0);
    const double big = std::max(q, d);
    const double small = std::min(q, d);
    return kCallCost + big / small * std::max(0.0, CostAt(kQuotientCost, small) - kCallCost);
}

// The first steps take the longer down to the shorter (measured at about
// twice a quotient); what is left costs as a gcd of the shorter's length.
double GcdCost(double x, double y) {
    const double small = std::min(x, y);
    if (small <= 1.0) {
        return kCallCost;
    }
    return 2.0 * QuotientCost(std::max(x, y), small) + CostAt(kGcdCost, small);
}

// A power of `bits` bits in all, by squaring.
double PowerCost(double bits) {
    return 2.0 * ProductCost(bits / 2.0, bits / 2.0);
}

double TextCost(double bits) {
    return CostAt(kTextCost, bits);
}

double ReadCost(double bits) {
    return CostAt(kReadCost, bits);
}

// One line's work: at most ExpressionLineWork, and what the budget it
// spends from still has. The budget is exhausted when a line needs more
// than it has left, not when the line's own limit is what stops it.
class Work {
public:
    explicit Work(ExpressionBudget& budget) : m_budget(budget) {}

    bool Spend(double units) {
        if (units > m_left) {
            if (units > m_budget.Left()) {
                m_budget.Spend(units); // marks it exhausted
            }
            return false;
        }
        if (!m_budget.Spend(units)) {
            return false;
        }
        m_left -= units;
        return true;
    }
    bool SpendProduct(double xBits, double yBits) { return Spend(ProductCost(xBits, yBits)); }
    bool SpendQuotient(double xBits, double yBits) { return Spend(QuotientCost(xBits, yBits)); }
    bool SpendGcd(double xBits, double yBits) { return Spend(GcdCost(xBits, yBits)); }

private:
    ExpressionBudget& m_budget;
    double m_left = ExpressionLineWork;
};

// ---- reals: "&", "^" with an exponent not whole, and what they touch ----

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

// One operand or result while a line is reduced: an exact rational, or a real
// with how far it may be from the value.
struct Operand {
    bool exact = true;
    mpq_class q;
    double real = 0.0;
    double error = 0.0;
};

// Not finite is no value. `error` bounds how far the true value may be from
// `value`.
bool SetReal(Operand& out, double value, double error) {
    if (!std::isfinite(value) || !std::isfinite(error)) {
        return false;
    }
    out.exact = false;
    out.real = value;
    out.error = error;
    return true;
}

// The same where `error` is the bound before this real was rounded.
bool MakeReal(Operand& out, double value, double error) {
    return SetReal(out, value, error + std::fabs(value) * kUnitRoundoff);
}

// The nearest real below an exact value (GMP truncates) and how far it may
// be off: nothing when it is the value, else one unit in its last place.
bool AsReal(const Operand& v, double& real, double& error) {
    if (!v.exact) {
        real = v.real;
        error = v.error;
        return true;
    }
    const mpq_class& q = v.q;
    if (static_cast<long>(Bits(q.get_num())) - static_cast<long>(Bits(q.get_den())) > 1024) {
        return false; // beyond the largest real
    }
    real = q.get_d();
    if (!std::isfinite(real)) {
        return false;
    }
    if (mpq_class(real) == q) {
        error = 0.0;
    } else {
        error = std::max(std::fabs(real) * std::numeric_limits<double>::epsilon(),
                         std::numeric_limits<double>::denorm_min());
    }
    return true;
}

// The ends of a real's interval, each one step further out: value - error
// and value + error are rounded too.
std::pair<double, double> Ends(double value, double error) {
    if (error == 0.0) {
        return {value, value};
    }
    return {std::nextafter(value - error, -std::numeric_limits<double>::infinity()),
            std::nextafter(value + error, std::numeric_limits<double>::infinity())};
}

// A result r of a function that is monotone over the operands' intervals, or
// whose extremes are among `ends` (its values there): the true value lies
// between them, so r is off by at most the widest gap to one of them, each
// call of the library being off by up to `library` of its result and
// `underflow` below the smallest normal real. Measured from r as computed, r's
// own rounding needs no room.
bool RealWithin(Operand& out, double r, std::initializer_list<double> ends, double library, double underflow) {
    if (!std::isfinite(r)) {
        return false;
    }
    double error = 0.0;
    for (const double end : ends) {
        if (!std::isfinite(end)) {
            return false;
        }
        const double gap = std::fabs(end - r) * (1.0 + kUnitRoundoff);
        error = std::max(error, gap + std::fabs(end) * library + underflow);
    }
    return SetReal(out, r, error);
}

// a^b as a real. A root or a power not whole has no real value below zero,
// and a base whose interval reaches below zero may truly be negative
// (1.41421356237309504-2&1 is): writing 0 there would answer a line that has
// no answer, so such a base gives no value, however small its negative part.
bool RealPower(Operand& out, double a, double ea, double b, double eb) {
    // pow may be off by an ulp.
    constexpr double kPowError = std::numeric_limits<double>::epsilon();
    const auto [aLow, aHigh] = Ends(a, ea);
    const auto [bLow, bHigh] = Ends(b, eb);
    const double r = std::pow(a, b);
    // A power of a base not 0 may go below the smallest normal real, even to 0.
    const double underflow = aLow == 0.0 && aHigh == 0.0 ? 0.0 : std::numeric_limits<double>::denorm_min();
    // Whole only when it is an integer by construction: an exponent known
    // within a bound may lie beside the integer, where a negative base has
    // no value ((-2)^(2+(10^-40)&1)).
    if (eb == 0.0 && b == std::trunc(b)) {
        if (aLow < 0.0 && aHigh > 0.0) {
            // x^n is monotone on either side of zero, 0 at zero; unbounded there below n = 0.
            return b > 0.0 && RealWithin(out, r, {std::pow(aLow, b), std::pow(aHigh, b), 0.0}, kPowError, underflow);
        }
        return RealWithin(out, r, {std::pow(aLow, b), std::pow(aHigh, b)}, kPowError, underflow);
    }
    if (aLow < 0.0) {
        return false;
    }
    // Monotone in each operand for a base above zero: the extremes are at the corners.
    return RealWithin(out, r,
                      {std::pow(aLow, bLow), std::pow(aLow, bHigh), std::pow(aHigh, bLow), std::pow(aHigh, bHigh)},
                      kPowError, underflow);
}

// Operations with a real operand: the result is a real carrying its bound.
bool ApplyReal(char16_t op, Operand& a, const Operand& b) {
    double x = 0.0, ex = 0.0, y = 0.0, ey = 0.0;
    if (!AsReal(a, x, ex) || !AsReal(b, y, ey)) {
        return false;
    }
    switch (op) {
    case u'+':
        return MakeReal(a, x + y, ex + ey);
    case u'-':
        return MakeReal(a, x - y, ex + ey);
    case u'*':
        return MakeReal(a, x * y, std::fabs(x) * ey + std::fabs(y) * ex + ex * ey);
    case u'/': {
        if (!(std::fabs(y) > ey)) {
            return false; // the divisor is, or may be, zero
        }
        const double q = x / y;
        return MakeReal(a, q, (ex + std::fabs(q) * ey) / (std::fabs(y) - ey));
    }
    case u'^':
        return RealPower(a, x, ex, y, ey);
    case u'&': {
        // The square root of a; b is there but unused (9&2 is 3). No value
        // below zero, as for a power not whole; sqrt is correctly rounded.
        const auto [low, high] = Ends(x, ex);
        return low >= 0.0 && RealWithin(a, std::sqrt(x), {std::sqrt(low), std::sqrt(high)}, kUnitRoundoff, 0.0);
    }
    default:
        return false;
    }
}

// The whole part, toward zero, when it is sure: a real's bounds must agree.
bool WholePart(const Operand& v, mpz_class& whole) {
    if (v.exact) {
        mpz_tdiv_q(whole.get_mpz_t(), v.q.get_num_mpz_t(), v.q.get_den_mpz_t());
        return true;
    }
    const double low = std::trunc(v.real - v.error);
    const double high = std::trunc(v.real + v.error);
    if (!std::isfinite(low) || low != high) {
        return false;
    }
    whole = low; // a whole real converts exactly
    return true;
}

// ---- exact arithmetic ----

bool WithinOneMillionth(const mpq_class& q) {
    if (mpz_size(q.get_num_mpz_t()) <= 1 && mpz_size(q.get_den_mpz_t()) <= 1) {
        const UInt128 n = mpz_getlimbn(q.get_num_mpz_t(), 0);
        return n * 1000000 < mpz_getlimbn(q.get_den_mpz_t(), 0);
    }
    if (Bits(q.get_num()) + 21 <= Bits(q.get_den())) {
        return true; // below 2^-20
    }
    if (Bits(q.get_num()) >= Bits(q.get_den())) {
        return false; // 1/2 or more
    }
    const mpz_class scaled = q.get_num() * 1000000;
    return mpz_cmpabs(scaled.get_mpz_t(), q.get_den_mpz_t()) < 0;
}

// log2 of |z|; minus infinity for 0.
double Log2(const mpz_class& z) {
    long exponent = 0;
    const double mantissa = mpz_get_d_2exp(&exponent, z.get_mpz_t());
    return static_cast<double>(exponent) + std::log2(std::fabs(mantissa));
}

// base^exponent exactly, refused when its bit length would pass the limit.
bool ExactPower(Operand& base, const mpz_class& exponent, Work& work) {
    mpq_class& q = base.q;
    if (sgn(exponent) == 0) {
        q = 1; // 0^0 too
        return true;
    }
    if (sgn(q) == 0) {
        return sgn(exponent) > 0; // 0 to a negative power divides by zero
    }
    if (q.get_den() == 1 && mpz_cmpabs_ui(q.get_num_mpz_t(), 1) == 0) {
        q = sgn(q) < 0 && mpz_odd_p(exponent.get_mpz_t()) ? -1 : 1;
        return true;
    }
    // A larger exponent than this passes the limit for any other base.
    if (mpz_cmpabs_ui(exponent.get_mpz_t(), kMaxBits) > 0) {
        return false;
    }
    const unsigned long n = mpz_get_ui(exponent.get_mpz_t()); // its magnitude
    const double numBits = static_cast<double>(n) * Log2(q.get_num());
    const double denBits = static_cast<double>(n) * Log2(q.get_den());
    if (std::max(numBits, denBits) > static_cast<double>(kMaxBits) ||
        !work.Spend(PowerCost(numBits + 1.0) + PowerCost(denBits + 1.0))) {
        return false;
    }
    mpz_class num;
    mpz_class den;
    mpz_pow_ui(num.get_mpz_t(), q.get_num_mpz_t(), n);
    mpz_pow_ui(den.get_mpz_t(), q.get_den_mpz_t(), n);
    // Powers of coprime numbers stay coprime: turned over, only the sign
    // moves (a gcd here would cost more than the powers).
    if (sgn(exponent) < 0) {
        num.swap(den);
        if (sgn(den) < 0) {
            num = -num;
            den = -den;
        }
    }
    q.get_num().swap(num);
    q.get_den().swap(den);
    return true;
}

// Whether x*y stays within the size limit, from the bit lengths where they
// tell, else from the logarithms.
bool ProductFits(const mpz_class& x, std::size_t xBits, const mpz_class& y, std::size_t yBits) {
    return xBits + yBits <= kMaxBits || Log2(x) + Log2(y) < static_cast<double>(kMaxBits) - 1e-6;
}

// ---- the common case: numerators and denominators below 2^63 ----

__extension__ typedef __int128 Int128;

int CountTrailingZeros(UInt128 x) {
    const auto low = static_cast<std::uint64_t>(x);
    return low != 0 ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(x >> 64));
}

// Stein's gcd; gcd(0, y) is y.
UInt128 Gcd(UInt128 x, UInt128 y) {
    if (x == 0 || y == 0) {
        return x | y;
    }
    const int shift = CountTrailingZeros(x | y);
    x >>= CountTrailingZeros(x);
    do {
        y >>= CountTrailingZeros(y);
        if (x > y) {
            std::swap(x, y);
        }
        y -= x;
    } while (y != 0);
    return x << shift;
}

bool FitsSmall(const mpq_class& q) {
    return mpz_fits_slong_p(q.get_num_mpz_t()) && mpz_fits_slong_p(q.get_den_mpz_t());
}

void SetFrom128(mpz_class& z, UInt128 magnitude, bool negative) {
    const auto high = static_cast<std::uint64_t>(magnitude >> 64);
    if (high == 0) {
        z = static_cast<unsigned long>(magnitude);
    } else {
        z = static_cast<unsigned long>(high);
        z <<= 64;
        z += static_cast<unsigned long>(static_cast<std::uint64_t>(magnitude));
    }
    if (negative) {
        z = -z;
    }
}

// n / d in lowest terms into q; d is not 0.
void SetReduced(mpq_class& q, Int128 n, Int128 d) {
    const bool negative = (n < 0) != (d < 0);
    const UInt128 magnitude = n < 0 ? -static_cast<UInt128>(n) : static_cast<UInt128>(n);
    const UInt128 divisor = d < 0 ? -static_cast<UInt128>(d) : static_cast<UInt128>(d);
    const UInt128 common = Gcd(magnitude, divisor);
    SetFrom128(q.get_num(), magnitude / common, negative);
    SetFrom128(q.get_den(), divisor / common, false);
}

// + - * / on operands whose parts are below 2^63, in 128-bit integers where
// no product can overflow; false when they are not that small.
bool ApplySmall(char16_t op, mpq_class& a, const mpq_class& b) {
    if (!FitsSmall(a) || !FitsSmall(b)) {
        return false;
    }
    const Int128 an = mpz_get_si(a.get_num_mpz_t()), ad = mpz_get_si(a.get_den_mpz_t());
    const Int128 bn = mpz_get_si(b.get_num_mpz_t()), bd = mpz_get_si(b.get_den_mpz_t());
    switch (op) {
    case u'+':
        SetReduced(a, an * bd + bn * ad, ad * bd);
        return true;
    case u'-':
        SetReduced(a, an * bd - bn * ad, ad * bd);
        return true;
    case u'*':
        SetReduced(a, an * bn, ad * bd);
        return true;
    case u'/':
        SetReduced(a, an * bd, ad * bn);
        return true;
    default:
        return false;
    }
}

// What GMP does for an operation on a/b and c/d of these bit lengths, at most
// (the gcds' lengths are known only once they are found).
double ExactCost(char16_t op, double a, double b, double c, double d) {
    switch (op) {
    case u'+':
    case u'-': {
        // gcd of the denominators g; a (d/g) + c (b/g); its gcd with g; b d / g.
        const double sum = std::max(a + d, c + b) + 1.0;
        return GcdCost(b, d) + 2.0 * QuotientCost(std::max(b, d), 64.0) + ProductCost(a, d) + ProductCost(c, b) +
               GcdCost(sum, std::min(b, d)) + QuotientCost(sum, 64.0) + ProductCost(b, d);
    }
    case u'*':
    case u'/': {
        const double x = op == u'*' ? c : d; // what multiplies a and b
        const double y = op == u'*' ? d : c;
        // Crosswise gcds, the parts divided by them, then the products.
        return GcdCost(a, y) + GcdCost(x, b) + QuotientCost(a, 64.0) + QuotientCost(b, 64.0) + QuotientCost(x, 64.0) +
               QuotientCost(y, 64.0) + ProductCost(a, x) + ProductCost(b, y);
    }
    case u'\\':
        return ProductCost(a, d) + ProductCost(b, c) + QuotientCost(a + d, b + c) + 2.0 * kCallCost;
    default:
        return kCallCost; // "^" and "&" charge for themselves
    }
}

// The operation on exact operands, into `a`; false where it has no value or
// its result could pass the size limit.
bool ApplyExact(char16_t op, Operand& a, const Operand& b, Work& work) {
    const mpz_class& an = a.q.get_num();
    const mpz_class& ad = a.q.get_den();
    const mpz_class& bn = b.q.get_num();
    const mpz_class& bd = b.q.get_den();
    if (op != u'\\' && op != u'^' && op != u'&' && !(op == u'/' && sgn(bn) == 0) && ApplySmall(op, a.q, b.q)) {
        return work.Spend(kSmallOperationCost);
    }
    const std::size_t anBits = Bits(an), adBits = Bits(ad), bnBits = Bits(bn), bdBits = Bits(bd);
    if (!work.Spend(ExactCost(op, static_cast<double>(anBits), static_cast<double>(adBits), static_cast<double>(bnBits),
                              static_cast<double>(bdBits)))) {
        return false;
    }
    switch (op) {
    case u'+':
    case u'-':
        // A sum is at most twice the limit long whatever its operands within
        // it, and how much a common denominator shortens it is known only
        // once it is found (1/3^200000+1/3^200000), so it is checked after.
        if (op == u'+') {
            a.q += b.q;
        } else {
            a.q -= b.q;
        }
        return Bits(a.q.get_num()) <= kMaxBits && Bits(a.q.get_den()) <= kMaxBits;
    case u'*':
        if (!ProductFits(an, anBits, bn, bnBits) || !ProductFits(ad, adBits, bd, bdBits)) {
            return false;
        }
        a.q *= b.q;
        return true;
    case u'/':
        if (sgn(bn) == 0 || !ProductFits(an, anBits, bd, bdBits) || !ProductFits(ad, adBits, bn, bnBits)) {
            return false;
        }
        a.q /= b.q;
        return true;
    case u'\\': {
        if (WithinOneMillionth(b.q)) {
            a.q = 0;
            return true;
        }
        if (!ProductFits(an, anBits, bd, bdBits)) {
            return false;
        }
        mpz_class quotient = an * bd;
        const mpz_class divisor = ad * bn;
        mpz_tdiv_q(quotient.get_mpz_t(), quotient.get_mpz_t(), divisor.get_mpz_t());
        a.q = quotient;
        return true;
    }
    case u'^':
        if (bd != 1) {
            return ApplyReal(op, a, b);
        }
        return ExactPower(a, bn, work);
    default:
        return ApplyReal(op, a, b); // "&"
    }
}

// What WholePart costs for an exact value.
bool SpendWholePart(const Operand& v, Work& work) {
    return !v.exact ||
           work.SpendQuotient(static_cast<double>(Bits(v.q.get_num())), static_cast<double>(Bits(v.q.get_den())));
}

// Exact while both operands are, "&" and a power not whole excepted; no value
// where the operation has none.
bool Apply(char16_t op, Operand& a, const Operand& b, Work& work) {
    if (op == u'%') {
        // Of the whole parts, with the sign of the dividend (7.9%3.5 is 1).
        mpz_class x, y;
        if (!SpendWholePart(a, work) || !SpendWholePart(b, work) || !WholePart(a, x) || !WholePart(b, y) ||
            sgn(y) == 0 || !work.SpendQuotient(static_cast<double>(Bits(x)), static_cast<double>(Bits(y)))) {
            return false;
        }
        mpz_tdiv_r(x.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
        a.exact = true;
        a.q = x;
        return true;
    }
    if (a.exact && b.exact) {
        return ApplyExact(op, a, b, work);
    }
    if (op == u'\\') {
        // The real quotient's whole part, when its bounds agree on it.
        double y = 0.0, ey = 0.0;
        if (!AsReal(b, y, ey)) {
            return false;
        }
        if (std::fabs(y) + ey < 1e-6) {
            a.exact = true;
            a.q = 0;
            return true;
        }
        if (std::fabs(y) - ey < 1e-6 || !ApplyReal(u'/', a, b)) {
            return false; // the divisor may lie within a millionth of zero
        }
        mpz_class whole;
        if (!WholePart(a, whole)) {
            return false;
        }
        a.exact = true;
        a.q = whole;
        return true;
    }
    return ApplyReal(op, a, b);
}

void Negate(Operand& v) {
    if (v.exact) {
        v.q = -v.q;
    } else {
        v.real = -v.real;
    }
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

// Powers of ten up to 10^19 fit an unsigned 64-bit integer.
std::uint64_t PowerOfTen(std::size_t n) {
    std::uint64_t power = 1;
    while (n-- > 0) {
        power *= 10;
    }
    return power;
}

// Digits with at most one point, one digit at least: the decimal written,
// exactly, unless it has more digits than the limit.
bool ReadNumber(std::u16string_view text, std::size_t& i, Operand& value, Work& work) {
    std::string digits;
    std::size_t decimals = 0;
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            digit = true;
            if (c != u'0' || !digits.empty()) {
                digits.push_back(static_cast<char>(c));
            }
            decimals += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digit) {
        return false;
    }
    // Zeros at the end of the decimals say nothing.
    while (decimals > 0 && !digits.empty() && digits.back() == '0') {
        digits.pop_back();
        --decimals;
    }
    if (digits.empty()) {
        decimals = 0;
    }
    if (digits.size() > static_cast<std::size_t>(ExpressionMaxDigits) ||
        decimals > static_cast<std::size_t>(ExpressionMaxDigits)) {
        return false;
    }
    value.exact = true;
    mpz_class& num = value.q.get_num();
    mpz_class& den = value.q.get_den();
    if (digits.size() <= 19 && decimals <= 19) {
        std::uint64_t whole = 0;
        for (const char d : digits) {
            whole = whole * 10 + static_cast<std::uint64_t>(d - '0');
        }
        // In lowest terms at once, without GMP's general gcd.
        const std::uint64_t power = PowerOfTen(decimals);
        const std::uint64_t common = whole == 0 ? power : std::gcd(whole, power);
        num = static_cast<unsigned long>(whole / common);
        den = static_cast<unsigned long>(power / common);
        return true;
    }
    if (digits.size() <= 19) {
        std::uint64_t whole = 0;
        for (const char d : digits) {
            whole = whole * 10 + static_cast<std::uint64_t>(d - '0');
        }
        num = static_cast<unsigned long>(whole);
    } else {
        if (!work.Spend(ReadCost(static_cast<double>(digits.size()) * 3.33))) {
            return false;
        }
        num.set_str(digits, 10);
    }
    if (decimals > 19) {
        // 10^decimals, then the gcd that puts the number in lowest terms.
        const double denBits = static_cast<double>(decimals) * 3.33;
        if (!work.Spend(PowerCost(denBits) + GcdCost(static_cast<double>(Bits(num)), denBits) +
                        2.0 * QuotientCost(denBits, 64.0))) {
            return false;
        }
    }
    if (decimals <= 19) {
        den = static_cast<unsigned long>(PowerOfTen(decimals));
    } else {
        mpz_ui_pow_ui(den.get_mpz_t(), 10, decimals);
    }
    if (decimals > 0) {
        value.q.canonicalize();
    }
    return true;
}

// Whether both parts of q fit one limb (64 bits): the common case, done in
// 128-bit integers without allocating.
bool IsSmall(const mpq_class& q) {
    return mpz_size(q.get_num_mpz_t()) <= 1 && mpz_size(q.get_den_mpz_t()) <= 1;
}

UInt128 PowerOfTen128(unsigned long n) {
    UInt128 power = 1;
    while (n-- > 0) {
        power *= 10;
    }
    return power;
}

// n / d rounded half away from zero.
UInt128 RoundedQuotient(UInt128 n, UInt128 d) {
    const UInt128 quotient = n / d;
    return 2 * (n % d) >= d ? quotient + 1 : quotient;
}

// The value as it is written: its magnitude times 10^decimals, rounded half
// away from zero, in `small` or, when it does not fit, in `big`.
struct Scaled {
    bool negative = false;
    unsigned long decimals = 0;
    bool fits = true;
    UInt128 small = 0;
    mpz_class big;
};

// The value rounded to 10 decimals, then to `decimals` when fewer; the
// platform's rounding leaves a value within a millionth of zero as it is, for
// the real text to write it to 15 decimals.
// Exactly half away: the platform's added millionth, kept for reals, would move
// an exact value.
Scaled WrittenScaled(const mpq_class& q, unsigned long decimals) {
    Scaled out;
    out.negative = sgn(q) < 0;
    const bool tiny = WithinOneMillionth(q);
    const unsigned long held = tiny ? 15 : 10;
    out.decimals = tiny ? held : std::min(decimals, held);
    if (IsSmall(q)) {
        // 64 bits times 10^15 stays below 2^114.
        const UInt128 n = mpz_getlimbn(q.get_num_mpz_t(), 0);
        const UInt128 d = mpz_getlimbn(q.get_den_mpz_t(), 0);
        out.small = RoundedQuotient(n * PowerOfTen128(held), d);
        if (out.decimals < held) {
            out.small = RoundedQuotient(out.small, PowerOfTen128(held - out.decimals));
        }
        return out;
    }
    out.fits = false;
    mpz_class& scaled = out.big;
    mpz_ui_pow_ui(scaled.get_mpz_t(), 10, held);
    scaled *= abs(q.get_num());
    mpz_class remainder;
    mpz_tdiv_qr(scaled.get_mpz_t(), remainder.get_mpz_t(), scaled.get_mpz_t(), q.get_den_mpz_t());
    remainder *= 2;
    if (remainder >= q.get_den()) {
        ++scaled;
    }
    if (out.decimals < held) {
        mpz_class power;
        mpz_ui_pow_ui(power.get_mpz_t(), 10, held - out.decimals);
        mpz_tdiv_qr(scaled.get_mpz_t(), remainder.get_mpz_t(), scaled.get_mpz_t(), power.get_mpz_t());
        remainder *= 2;
        if (remainder >= power) {
            ++scaled;
        }
    }
    return out;
}

// The written value as text: the point `decimals` places from the right,
// trailing zeros and a bare point removed; no "-0".
std::string ScaledText(const Scaled& value) {
    std::string digits;
    if (value.fits) {
        char buffer[40];
        char* end = buffer + sizeof buffer;
        char* p = end;
        UInt128 rest = value.small;
        do {
            *--p = static_cast<char>('0' + static_cast<int>(rest % 10));
            rest /= 10;
        } while (rest != 0);
        digits.assign(p, end);
    } else {
        digits = value.big.get_str();
    }
    const std::size_t decimals = value.decimals;
    if (digits.size() <= decimals) {
        digits.insert(0, decimals + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - decimals, 1, '.');
    while (digits.back() == '0') {
        digits.pop_back();
    }
    if (digits.back() == '.') {
        digits.pop_back();
    }
    return value.negative && digits != "0" ? "-" + digits : digits;
}

std::string ExactText(const mpq_class& q, unsigned long decimals) {
    return ScaledText(WrittenScaled(q, decimals));
}

// The real Evaluate gives: the value rounded to 10 decimals, or the value
// itself within a millionth of zero; an infinity past the largest real.
double ExactReal(const mpq_class& q) {
    const long wholeBits = static_cast<long>(Bits(q.get_num())) - static_cast<long>(Bits(q.get_den()));
    if (wholeBits > 1025) {
        return sgn(q) < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (wholeBits > 64 || WithinOneMillionth(q)) {
        return q.get_d() + 0.0; // no real this large holds a decimal; no "-0"
    }
    const Scaled scaled = WrittenScaled(q, 10);
    const double magnitude = (scaled.fits ? static_cast<double>(scaled.small) : scaled.big.get_d()) / 1e10;
    return scaled.negative ? -magnitude : magnitude;
}

ExpressionValue ToValue(Operand& v, Work& work) {
    ExpressionValue value;
    value.Valid = true;
    value.Exact = v.exact;
    if (v.exact) {
        // Its real here, and its texts: the value and the value rounded, each
        // scaled to its decimals, divided and written.
        const double num = static_cast<double>(Bits(v.q.get_num())) + 50.0;
        const double den = static_cast<double>(Bits(v.q.get_den()));
        const double whole = std::max(num - den, 64.0);
        if (!work.Spend(3.0 * (ProductCost(num, 50.0) + QuotientCost(num, den) + TextCost(whole)) +
                        2.0 * kWrittenDigitCost * whole * 0.30103)) {
            return {};
        }
        value.Real = ExactReal(v.q);
        auto number = std::make_shared<expression_detail::ExactNumber>();
        number->value.swap(v.q);
        value.Number = std::move(number);
        return value;
    }
    value.Real = RoundResult(v.real);
    value.Error = v.error;
    if (ExpressionNeedsScientific(value) && SureDigits(value) < 1) {
        return {}; // not even the leading digit is sure
    }
    return value;
}

// The whole text as one expression: operand, operator, operand and so on,
// where an operand is a number or a parenthesised expression, either with a
// "-" in front. Only a "(" left open at the end has a reading: closed there.
//
// Read left to right on two stacks, each operation done as soon as no
// operator that binds tighter can follow it (levels, each left to right:
// 2^3^2 is 64, 7-2-1 is 4). A group holds at most one operator waiting per
// level, so the stacks grow only with the parentheses open, and nothing
// recurses; every operand and parenthesis read is paid for.
ExpressionValue Calculate(std::u16string_view text, Work& work) {
    // Operators waiting, and where a group opened: kOpen, or kOpenNegated
    // when a "-" stood before its "(".
    constexpr char16_t kOpen = u'(';
    constexpr char16_t kOpenNegated = u'N';
    std::vector<Operand> values;
    std::u16string pending;
    values.reserve(8);
    // Applies the waiting operators of the innermost group that bind at
    // least as tight as `level` (5: all of them).
    const auto reduce = [&](int level) {
        while (!pending.empty() && pending.back() != kOpen && pending.back() != kOpenNegated &&
               LevelOf(pending.back()) <= level) {
            const char16_t op = pending.back();
            pending.pop_back();
            if (!Apply(op, values[values.size() - 2], values.back(), work)) {
                return false;
            }
            values.pop_back();
        }
        return true;
    };
    // Ends the innermost group: its value, negated when a "-" stood before it.
    const auto close = [&] {
        if (!reduce(5)) {
            return false;
        }
        if (pending.back() == kOpenNegated) {
            Negate(values.back());
        }
        pending.pop_back();
        return true;
    };
    std::size_t openGroups = 0;
    bool wantOperand = true;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!work.Spend(kTokenCost)) {
            return {};
        }
        if (wantOperand) {
            const bool negative = text[i] == u'-';
            if (negative && ++i == text.size()) {
                return {};
            }
            if (text[i] == u'(') {
                pending.push_back(negative ? kOpenNegated : kOpen);
                ++openGroups;
                ++i;
                continue;
            }
            Operand number;
            if (!ReadNumber(text, i, number, work)) {
                return {}; // "*5", "+5", "--5", "()", or too many digits
            }
            if (negative) {
                Negate(number);
            }
            values.push_back(std::move(number));
            wantOperand = false;
        } else if (const int level = LevelOf(text[i]); level != 0) {
            if (!reduce(level)) {
                return {};
            }
            pending.push_back(text[i++]);
            wantOperand = true;
        } else if (text[i] == u')' && openGroups > 0) {
            ++i;
            --openGroups;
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
    for (; openGroups > 0; --openGroups) {
        if (!close()) {
            return {};
        }
    }
    if (!reduce(5)) {
        return {};
    }
    return ToValue(values.back(), work);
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

namespace {

// The significant digits of |x| exactly, and the power of ten of the first
// (|x| is d.ddd x 10^exponent). The platform's rounding at a precision goes to
// the even digit on a tie, so it is asked for every digit a double can have
// (767), which it then writes exactly, and reals are cut by RoundDigits.
std::string ExactDigits(double x, int& exponent) {
    char buffer[800];
    const char* const end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific, 770).ptr;
    const char* const e = std::find(static_cast<const char*>(buffer), end, 'e');
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, static_cast<std::size_t>(e - (buffer + 2))); // after "d."
    return digits;
}

// The first `kept` of the digits, rounded half away from zero; a carry past
// the first digit adds one in front and raises the exponent.
std::string RoundDigits(const std::string& digits, int kept, int& exponent) {
    if (kept < 0) {
        return {};
    }
    const auto count = static_cast<std::size_t>(kept);
    std::string rounded = digits.substr(0, count);
    if (count < digits.size() && digits[count] >= '5') {
        std::size_t i = rounded.size();
        while (i > 0 && rounded[i - 1] == '9') {
            rounded[--i] = '0';
        }
        if (i == 0) {
            rounded.insert(0, 1, '1');
            ++exponent;
        } else {
            ++rounded[i - 1];
        }
    }
    return rounded;
}

// The decimals a real in fixed notation is written with: 15 digits counted
// from its first whole digit, or from the first decimal below 1 (as an exact
// value within a millionth of zero), and only sure ones.
int FixedDecimals(const ExpressionValue& value) {
    int whole = 0;
    for (double power = 1.0; power <= std::fabs(value.Real); power *= 10.0) {
        ++whole;
    }
    return std::max(0, std::min(kHeldDigits - whole, SureDecimals(value.Error)));
}

CWString RealText(const ExpressionValue& value) {
    const double real = value.Real;
    if (!std::isfinite(real)) {
        char buffer[8];
        return CWString::FromUtf8(std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, real).ptr));
    }
    int exponent = 0;
    const std::string digits = ExactDigits(real, exponent);
    if (!ExpressionNeedsScientific(value)) {
        // The digits down to the last decimal make |real| x 10^decimals.
        const int decimals = FixedDecimals(value);
        Scaled scaled;
        scaled.negative = real < 0.0;
        scaled.decimals = static_cast<unsigned long>(decimals);
        for (const char d : RoundDigits(digits, exponent + 1 + decimals, exponent)) {
            scaled.small = scaled.small * 10 + static_cast<unsigned>(d - '0');
        }
        return CWString::FromUtf8(ScaledText(scaled)); // no "-0"
    }
    const int kept = std::max(1, SureDigits(value));
    std::string rounded = RoundDigits(digits, kept, exponent);
    rounded.resize(static_cast<std::size_t>(kept)); // a carry left one zero more
    // Trailing zeros go, then a bare point; the exponent as the platform
    // writes it, two digits at least.
    while (rounded.size() > 1 && rounded.back() == '0') {
        rounded.pop_back();
    }
    std::string text = real < 0.0 ? "-" : "";
    text += rounded.front();
    if (rounded.size() > 1) {
        text += '.';
        text.append(rounded, 1);
    }
    const int magnitude = std::abs(exponent);
    text += exponent < 0 ? "e-" : "e+";
    text += magnitude < 10 ? "0" : "";
    text += std::to_string(magnitude);
    return CWString::FromUtf8(text);
}

} // namespace

CWString ExpressionValueText(const ExpressionValue& value) {
    if (value.Exact && value.Number) {
        return CWString::FromUtf8(ExactText(value.Number->value, 10));
    }
    return RealText(value);
}

CWString ExpressionRoundedText(const ExpressionValue& value, int decimals) {
    const unsigned long wanted = static_cast<unsigned long>(std::max(0, decimals));
    if (value.Exact && value.Number) {
        return CWString::FromUtf8(ExactText(value.Number->value, wanted));
    }
    // A real written with no more decimals than wanted is rounded once, as it
    // is written: rounding it first as well could round it up twice (0.245 to
    // 0.25, then to 0.3 where it is written as 0.2).
    if (ExpressionNeedsScientific(value) || FixedDecimals(value) <= decimals) {
        return RealText(value);
    }
    ExpressionValue rounded = value;
    rounded.Real = RoundHalfAway(value.Real, decimals);
    return RealText(rounded);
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
    ExpressionBudget budget;
    return EvaluateValue(text, budget);
}

ExpressionValue rg_QiaolunShuZhiBiaoDaShiYunSuanLei::EvaluateValue(CWString& text, ExpressionBudget& budget) {
    Work work(budget);
    // Paid before any pass over it: a text too long is not read at all.
    if (!work.Spend(static_cast<double>(text.GetLength()) * kTextUnitCost)) {
        return {};
    }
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
    return Calculate(text.View(), work);
}

bool ExpressionBudget::Spend(double units) {
    if (units > m_left) {
        m_exhausted = true;
        return false;
    }
    m_left -= units;
    return true;
}

double rg_QiaolunShuZhiBiaoDaShiYunSuanLei::Evaluate(CWString& text) {
    const ExpressionValue value = EvaluateValue(text);
    return value.Valid && std::isfinite(value.Real) ? value.Real : ExpressionFailureValue;
}
