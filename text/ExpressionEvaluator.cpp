#include "text/ExpressionEvaluator.h"

#include "base/NumberText.h"
#include "base/RegexEngine.h"
#include "text/TextServices.h"

#include <gmpxx.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

struct expression_detail::ExactNumber {
    mpq_class value;
    // A real's written value: the decimals it was written with, whether with
    // all its zeros (see WriteReal), and its sign where it is written as 0.
    int decimals = 10;
    bool zeros = false;
    bool negative = false;
};

namespace {

// Bits of the largest numerator or denominator: every number of
// ExpressionMaxDigits digits (100,000 x log2(10) = 332,192.8) and a little
// more, so that such a number plus or times a small one has a value.
constexpr std::size_t kMaxBits = 332193 + 64;
static_assert(ExpressionMaxDigits == 100000, "kMaxBits goes with the digit limit");
// The working precision of reals, in bits: where a line's first run leaves
// a digit open it runs again higher, up to a cap of twice the largest number
// its reals met and 4096 bits more (a cancel of such numbers leaving more
// than 1,200 digits sure and no written one open is no value), at most what
// writes a real at the size limit with as much again to lose.
constexpr mpfr_prec_t kFirstPrecision = 128;
constexpr mpfr_prec_t kPrecisionMargin = 4096;
constexpr mpfr_prec_t kMaxPrecision = 2 * static_cast<mpfr_prec_t>(kMaxBits) + kPrecisionMargin;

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

// Whether the text holds an operator once normalised: a text without one is
// no expression, whatever else it holds (most lines of a page).
bool HoldsOperator(std::u16string_view text) {
    constexpr std::u16string_view kOperators = u"+-*/%\\^&x";
    for (char16_t c : text) {
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c = static_cast<char16_t>(c - 0xFEE0);
        }
        if (c == u'×' || c == u'÷' || (c < 0x80 && kOperators.find(c) != std::u16string_view::npos)) {
            return true;
        }
    }
    return false;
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
constexpr double kSmallOperationCost = 40.0;
constexpr double kTokenCost = 30.0;
// A line: the pattern checks and the first copies, then each unit of its
// text for the passes over it before it is read (folding, the checks, the
// copies).
constexpr double kExpressionLineCost = 300.0;
constexpr double kTextUnitCost = 10.0;
// Each digit written, for the copies a long text goes through on its way out
// of the evaluator (fresh memory is slow to touch here).
constexpr double kWrittenDigitCost = 8.0;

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

// By one limb (64 bits or fewer) GMP makes one pass over the longer
// operand: measured here at about 1 ns a limb for a product, 4 for a
// quotient and 0.5 for a gcd.
constexpr double kLimbProductCost = 1.0;
constexpr double kLimbQuotientCost = 4.0;
constexpr double kLimbGcdCost = 0.5;

// Below a limb (64 bits) a number costs as one.
double ProductCost(double x, double y) {
    const double big = std::max({x, y, 64.0});
    const double small = std::max(std::min(x, y), 64.0);
    if (small <= 64.0) {
        return kCallCost + kLimbProductCost * big / 64.0;
    }
    // An unbalanced product is made of products of the shorter length.
    return kCallCost + big / small * std::max(0.0, CostAt(kProductCost, small) - kCallCost);
}

// x bits by y bits.
double QuotientCost(double x, double y) {
    const double q = std::max(x - y, 0.0) + 64.0;
    const double d = std::max(y, 64.0);
    const double big = std::max(q, d);
    const double small = std::min(q, d);
    if (small <= 64.0) {
        return kCallCost + kLimbQuotientCost * big / 64.0;
    }
    return kCallCost + big / small * std::max(0.0, CostAt(kQuotientCost, small) - kCallCost);
}

// The first steps take the longer down to the shorter (measured at about
// twice a quotient); what is left costs as a gcd of the shorter's length.
double GcdCost(double x, double y) {
    const double small = std::min(x, y);
    if (small <= 1.0) {
        return kCallCost;
    }
    if (small <= 64.0) {
        return kCallCost + kLimbGcdCost * std::max(x, y) / 64.0;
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

double RealArithmeticCost(mpfr_prec_t precision);
double RealFunctionCost(mpfr_prec_t precision);
double RealProductCost(mpfr_prec_t precision);

// One line's work: at most ExpressionLineWork, and what the budget it
// spends from still has. The budget is exhausted when a line needs more
// than it has left, not when the line's own limit is what stops it.
class Work {
public:
    explicit Work(ExpressionBudget& budget) : m_budget(budget) {}

    bool Spend(double units) {
        if (!Affords(units) || !m_budget.Spend(units)) {
            return false;
        }
        m_left -= units;
        m_run += units;
        return true;
    }
    // Whether `units` more are within the line's limit and the budget; when
    // not, the line ends there. Past its own limit the line would have no
    // value whatever the budget held: the budget is exhausted only by what
    // a line may do.
    bool Affords(double units) {
        if (units > m_left) {
            if (!m_overLimit) {
                m_overLimit = true;
                m_budget.NoteLineOverLimit();
            }
            return false;
        }
        if (units > m_budget.Left()) {
            m_budget.Spend(units); // marks it exhausted
            return false;
        }
        return true;
    }
    // MPFR's work at the run's precision, in counts of its unit costs, so
    // that the next run's cost is known before it starts.
    bool SpendArithmetic(double count, double extra = 0.0) {
        m_arithmetic += count;
        return Spend(count * RealArithmeticCost(precision) + extra);
    }
    bool SpendFunctions(double count) {
        m_functions += count;
        return Spend(count * RealFunctionCost(precision));
    }
    bool SpendProducts(double count) {
        m_products += count;
        return Spend(count * RealProductCost(precision));
    }
    // What this run would cost at `next` bits: its exact work again, and its
    // reals' work at that precision.
    double RunCostAt(mpfr_prec_t next) const {
        const double real = m_arithmetic * RealArithmeticCost(precision) + m_functions * RealFunctionCost(precision) +
                            m_products * RealProductCost(precision);
        return std::max(0.0, m_run - real) + m_arithmetic * RealArithmeticCost(next) +
               m_functions * RealFunctionCost(next) + m_products * RealProductCost(next);
    }
    // A number past the size limit: the line has no value, being too large.
    bool TooLarge() {
        if (!m_overLimit) {
            m_overLimit = true;
            m_budget.NoteLineOverLimit();
        }
        return false;
    }
    void StartRun() {
        m_run = 0.0;
        m_arithmetic = m_functions = m_products = 0.0;
    }
    bool SpendProduct(double xBits, double yBits) { return Spend(ProductCost(xBits, yBits)); }
    bool SpendQuotient(double xBits, double yBits) { return Spend(QuotientCost(xBits, yBits)); }
    bool SpendGcd(double xBits, double yBits) { return Spend(GcdCost(xBits, yBits)); }
    // Reals on this run of the line: their precision, whether their bounds
    // left something open, and the precision that may close it.
    mpfr_prec_t precision = kFirstPrecision;
    bool undecided = false;
    long wanted = 0;
    // The bit length of the largest number a real met, which bounds what a
    // cancel of it can take: the precision's cap follows it.
    std::size_t realBits = 0;
    // This run is at the cap: the last.
    bool lastRun = false;

private:
    ExpressionBudget& m_budget;
    double m_left = ExpressionLineWork;
    bool m_overLimit = false;
    // This run's spending, and its counts of MPFR's unit costs.
    double m_run = 0.0;
    double m_arithmetic = 0.0;
    double m_functions = 0.0;
    double m_products = 0.0;
};

// ---- reals: "&", "^" with an exponent not whole, and what they touch ----

// A real is held as the two ends of an interval that holds its value, each
// rounded outward (MPFR's directed roundings) at the working precision of
// the line's run. Where the ends leave open a digit to be written or a
// decision ("\" and "%" of a real, the sign under a root), the line runs
// again at a higher precision, up to kMaxPrecision; past that it has no
// value.

// The unit Work counts in, for MPFR at `precision` bits, as measured here:
// a product, a quotient or a square root, and an exponential, a logarithm
// or a power (some tens of products at the same precision).
double RealArithmeticCost(mpfr_prec_t precision) {
    const double n = static_cast<double>(precision);
    const double log = std::log2(n);
    // A quotient or a root at p bits divides 2p bits by p: never cheaper
    // than GMP's own quotient of that size.
    return std::max(50.0 + n * log * log / 64.0, QuotientCost(2.0 * n, n));
}

double RealFunctionCost(mpfr_prec_t precision) {
    const double n = static_cast<double>(precision);
    return 4000.0 + 1.5 * n * std::sqrt(n);
}

// A product or a squaring at `precision` bits, as GMP's.
double RealProductCost(mpfr_prec_t precision) {
    const double n = static_cast<double>(precision);
    return 50.0 + ProductCost(n, n);
}

// One MPFR number, set up only once it is used, so that exact operands cost
// nothing; moved as MPFR's own swap moves it.
class BigReal {
public:
    BigReal() = default;
    explicit BigReal(mpfr_prec_t precision) { Init(precision); }
    BigReal(const BigReal&) = delete;
    BigReal& operator=(const BigReal&) = delete;
    BigReal(BigReal&& other) noexcept : m_value(other.m_value), m_live(std::exchange(other.m_live, false)) {}
    BigReal& operator=(BigReal&& other) noexcept {
        std::swap(m_value, other.m_value);
        std::swap(m_live, other.m_live);
        return *this;
    }
    ~BigReal() {
        if (m_live) {
            mpfr_clear(&m_value);
        }
    }
    void Init(mpfr_prec_t precision) {
        if (m_live) {
            mpfr_set_prec(&m_value, precision);
        } else {
            mpfr_init2(&m_value, precision);
            m_live = true;
        }
    }
    mpfr_ptr get() { return &m_value; }
    mpfr_srcptr get() const { return &m_value; }

private:
    __mpfr_struct m_value{};
    bool m_live = false;
};

// A real's value lies between its two ends.
struct RealBounds {
    BigReal low;
    BigReal high;
};

// One operand or result while a line is reduced: an exact rational, or a real
// (its bounds held apart, so that a long line of exact operands stays small).
struct Operand {
    bool exact = true;
    mpq_class q;
    std::unique_ptr<RealBounds> real;
};

// The bounds of this run leave the answer open: a higher precision may tell.
bool Undecided(Work& work) {
    work.undecided = true;
    return false;
}

// An operand's bounds at the working precision: an exact value rounded down
// and up (the same number when the value is one).
bool Bounds(const Operand& v, Work& work, BigReal& low, BigReal& high) {
    low.Init(work.precision);
    high.Init(work.precision);
    if (!v.exact) {
        mpfr_set(low.get(), v.real->low.get(), MPFR_RNDD);
        mpfr_set(high.get(), v.real->high.get(), MPFR_RNDU);
        return true;
    }
    const std::size_t bits = Bits(v.q.get_num()) + Bits(v.q.get_den());
    work.realBits = std::max(work.realBits, bits);
    if (!work.SpendArithmetic(2.0, static_cast<double>(bits) / 4.0)) {
        return false;
    }
    mpfr_set_q(low.get(), v.q.get_mpq_t(), MPFR_RNDD);
    mpfr_set_q(high.get(), v.q.get_mpq_t(), MPFR_RNDU);
    return true;
}

// A result's bounds into `out`: finite, and within the size every number
// keeps (a larger real is no value, as a larger exact number is).
bool SetReal(Operand& out, BigReal& low, BigReal& high, Work& work) {
    for (const BigReal* end : {&low, &high}) {
        if (!mpfr_number_p(end->get())) {
            return false;
        }
        if (!mpfr_zero_p(end->get())) {
            const mpfr_exp_t exponent = mpfr_get_exp(end->get());
            if (exponent > static_cast<mpfr_exp_t>(kMaxBits + 1)) {
                return work.TooLarge();
            }
            work.realBits = std::max(work.realBits, static_cast<std::size_t>(std::max<mpfr_exp_t>(exponent, 0)));
        }
    }
    out.exact = false;
    out.q = 0;
    if (!out.real) {
        out.real = std::make_unique<RealBounds>();
    }
    out.real->low = std::move(low);
    out.real->high = std::move(high);
    return true;
}

using RealOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// f over two intervals from its values at the corners, rounded down for the
// lowest and up for the highest: right for products, for quotients by an
// interval without zero, and for powers monotone in each operand.
void Corners(RealOperation f, BigReal& low, BigReal& high, const BigReal& xl, const BigReal& xh, const BigReal& yl,
             const BigReal& yh, mpfr_prec_t precision) {
    BigReal t(precision);
    f(low.get(), xl.get(), yl.get(), MPFR_RNDD);
    f(high.get(), xl.get(), yl.get(), MPFR_RNDU);
    const std::pair<const BigReal*, const BigReal*> others[] = {{&xl, &yh}, {&xh, &yl}, {&xh, &yh}};
    for (const auto& [x, y] : others) {
        f(t.get(), x->get(), y->get(), MPFR_RNDD);
        mpfr_min(low.get(), low.get(), t.get(), MPFR_RNDD);
        f(t.get(), x->get(), y->get(), MPFR_RNDU);
        mpfr_max(high.get(), high.get(), t.get(), MPFR_RNDU);
    }
}

// x^n over [xl, xh] for a whole n not 0: from the ends, with 0 inside for an
// even n whose base may be either side of zero.
bool RealWholePower(Operand& a, const BigReal& xl, const BigReal& xh, const mpz_class& n, Work& work) {
    const bool straddles = mpfr_sgn(xl.get()) <= 0 && mpfr_sgn(xh.get()) >= 0;
    if (sgn(n) < 0 && straddles) {
        // 1 / 0, or a base that may be 0
        return mpfr_zero_p(xl.get()) && mpfr_zero_p(xh.get()) ? false : Undecided(work);
    }
    // Four powers, each a squaring per bit of the exponent and a product per
    // bit set.
    const double steps = static_cast<double>(Bits(n) + mpz_popcount(mpz_class(abs(n)).get_mpz_t()));
    if (!work.SpendProducts(4.0 * steps)) {
        return false;
    }
    BigReal low(work.precision), high(work.precision), t(work.precision);
    mpfr_pow_z(low.get(), xl.get(), n.get_mpz_t(), MPFR_RNDD);
    mpfr_pow_z(high.get(), xl.get(), n.get_mpz_t(), MPFR_RNDU);
    mpfr_pow_z(t.get(), xh.get(), n.get_mpz_t(), MPFR_RNDD);
    mpfr_min(low.get(), low.get(), t.get(), MPFR_RNDD);
    mpfr_pow_z(t.get(), xh.get(), n.get_mpz_t(), MPFR_RNDU);
    mpfr_max(high.get(), high.get(), t.get(), MPFR_RNDU);
    if (straddles && mpz_even_p(n.get_mpz_t())) {
        mpfr_set_zero(low.get(), 1);
    }
    return SetReal(a, low, high, work);
}

// x^y for y not known to be whole. A root or a power not whole has no real
// value below zero, and a base that may lie below zero may truly be negative
// (1.41421356237309504-2&1 is): such a base has no value once its bounds say
// so, and is left open while they do not.
bool RealPower(Operand& a, const BigReal& xl, const BigReal& xh, const BigReal& yl, const BigReal& yh, Work& work) {
    if (mpfr_sgn(xh.get()) < 0) {
        return false;
    }
    if (mpfr_sgn(xl.get()) < 0) {
        return Undecided(work);
    }
    if (mpfr_zero_p(xl.get()) && mpfr_sgn(yl.get()) <= 0) {
        // 0 to a power not above zero divides by zero
        return mpfr_zero_p(xh.get()) && mpfr_sgn(yh.get()) < 0 ? false : Undecided(work);
    }
    const mpfr_prec_t precision = work.precision;
    BigReal low(precision), high(precision);
    // Monotone in x for a y of one sign, in y for an x on one side of 1: then
    // two corners give the bounds, else all four do.
    const int inX = mpfr_sgn(yl.get()) >= 0 ? 1 : mpfr_sgn(yh.get()) <= 0 ? -1 : 0;
    const int inY = mpfr_cmp_ui(xl.get(), 1) >= 0 ? 1 : mpfr_cmp_ui(xh.get(), 1) <= 0 ? -1 : 0;
    if (inX != 0 && inY != 0) {
        if (!work.SpendFunctions(2.0)) {
            return false;
        }
        mpfr_pow(low.get(), (inX > 0 ? xl : xh).get(), (inY > 0 ? yl : yh).get(), MPFR_RNDD);
        mpfr_pow(high.get(), (inX > 0 ? xh : xl).get(), (inY > 0 ? yh : yl).get(), MPFR_RNDU);
    } else {
        if (!work.SpendFunctions(8.0)) {
            return false;
        }
        Corners(mpfr_pow, low, high, xl, xh, yl, yh, precision);
    }
    return SetReal(a, low, high, work);
}

// Operations with a real operand, or a root or a power of exact operands
// whose value is not a rational number: the result is a real.
bool ApplyReal(char16_t op, Operand& a, const Operand& b, Work& work) {
    const mpfr_prec_t precision = work.precision;
    BigReal xl, xh, yl, yh;
    // A root does not use b, nor a power its exponent's bounds when the exponent is whole.
    const bool usesB = op != u'&' && !(op == u'^' && b.exact && b.q.get_den() == 1);
    if (!Bounds(a, work, xl, xh) || (usesB && !Bounds(b, work, yl, yh))) {
        return false;
    }
    BigReal low(precision), high(precision);
    switch (op) {
    case u'+':
    case u'-':
        if (!work.SpendArithmetic(2.0)) {
            return false;
        }
        if (op == u'+') {
            mpfr_add(low.get(), xl.get(), yl.get(), MPFR_RNDD);
            mpfr_add(high.get(), xh.get(), yh.get(), MPFR_RNDU);
        } else {
            mpfr_sub(low.get(), xl.get(), yh.get(), MPFR_RNDD);
            mpfr_sub(high.get(), xh.get(), yl.get(), MPFR_RNDU);
        }
        return SetReal(a, low, high, work);
    case u'*':
    case u'/':
        if (op == u'/' && mpfr_sgn(yl.get()) <= 0 && mpfr_sgn(yh.get()) >= 0) {
            // The divisor is zero, or may be.
            return mpfr_zero_p(yl.get()) && mpfr_zero_p(yh.get()) ? false : Undecided(work);
        }
        if (!work.SpendArithmetic(8.0)) {
            return false;
        }
        Corners(op == u'*' ? mpfr_mul : mpfr_div, low, high, xl, xh, yl, yh, precision);
        return SetReal(a, low, high, work);
    case u'^':
        if (b.exact && b.q.get_den() == 1) {
            if (sgn(b.q) == 0) {
                a.exact = true;
                a.q = 1; // 0^0 too
                return true;
            }
            return RealWholePower(a, xl, xh, b.q.get_num(), work);
        }
        return RealPower(a, xl, xh, yl, yh, work);
    case u'&':
        // The square root of a; b is there but unused (9&2 is 3). No value
        // below zero, as for a power not whole.
        if (mpfr_sgn(xh.get()) < 0) {
            return false;
        }
        if (mpfr_sgn(xl.get()) < 0) {
            return Undecided(work);
        }
        if (!work.SpendArithmetic(2.0)) {
            return false;
        }
        mpfr_sqrt(low.get(), xl.get(), MPFR_RNDD);
        mpfr_sqrt(high.get(), xh.get(), MPFR_RNDU);
        return SetReal(a, low, high, work);
    default:
        return false;
    }
}

// The s-th root of q in place when it is a rational number, its numerator
// and denominator being perfect s-th powers; q is not below zero.
bool ExactRoot(mpq_class& q, const mpz_class& s, Work& work) {
    if (sgn(q) < 0) {
        return false;
    }
    if (sgn(q) == 0 || q == 1) {
        return true;
    }
    if (!mpz_fits_ulong_p(s.get_mpz_t())) {
        return false; // only 0 and 1 have so high a root
    }
    const unsigned long n = s.get_ui();
    mpz_class num, den;
    for (auto [part, root] : {std::pair{&q.get_num(), &num}, std::pair{&q.get_den(), &den}}) {
        if (*part == 1) {
            *root = 1;
            continue;
        }
        const std::size_t bits = Bits(*part);
        // A perfect n-th power other than 1 has more than n bits.
        if (bits <= n) {
            return false;
        }
        const double b = static_cast<double>(bits);
        if (!work.Spend(100.0 + b * std::log2(b) / 2.0)) {
            return false;
        }
        if (mpz_root(root->get_mpz_t(), part->get_mpz_t(), n) == 0) {
            return false;
        }
    }
    q = mpq_class(num, den); // roots of coprime numbers stay coprime
    return true;
}

// The whole part, toward zero, when it is sure: a real's bounds must agree.
bool WholePart(const Operand& v, mpz_class& whole, Work& work) {
    if (v.exact) {
        mpz_tdiv_q(whole.get_mpz_t(), v.q.get_num_mpz_t(), v.q.get_den_mpz_t());
        return true;
    }
    mpz_class high;
    mpfr_get_z(whole.get_mpz_t(), v.real->low.get(), MPFR_RNDZ);
    mpfr_get_z(high.get_mpz_t(), v.real->high.get(), MPFR_RNDZ);
    return whole == high || Undecided(work);
}

// Whether x is surely below a millionth in magnitude (1), surely not (0),
// or its bounds do not tell (-1).
int WithinOneMillionth(const BigReal& low, const BigReal& high) {
    static const mpq_class millionth(1, 1000000);
    static const mpq_class minusMillionth(-1, 1000000);
    const auto within = [](const BigReal& x) {
        return mpfr_cmp_q(x.get(), millionth.get_mpq_t()) < 0 && mpfr_cmp_q(x.get(), minusMillionth.get_mpq_t()) > 0;
    };
    if (within(low) && within(high)) {
        return 1;
    }
    if (mpfr_cmp_q(low.get(), millionth.get_mpq_t()) >= 0 || mpfr_cmp_q(high.get(), minusMillionth.get_mpq_t()) <= 0) {
        return 0;
    }
    return -1;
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
        return work.TooLarge();
    }
    const unsigned long n = mpz_get_ui(exponent.get_mpz_t()); // its magnitude
    const double numBits = static_cast<double>(n) * Log2(q.get_num());
    const double denBits = static_cast<double>(n) * Log2(q.get_den());
    if (std::max(numBits, denBits) > static_cast<double>(kMaxBits)) {
        return work.TooLarge();
    }
    if (!work.Spend(PowerCost(numBits + 1.0) + PowerCost(denBits + 1.0))) {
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
    double cost = ExactCost(op, static_cast<double>(anBits), static_cast<double>(adBits), static_cast<double>(bnBits),
                            static_cast<double>(bdBits));
    if ((op == u'+' || op == u'-') && std::min(adBits, bdBits) <= 64) {
        // A denominator of one limb: whether the two are coprime is one cheap
        // pass, and then the sum is three products (1/2+1/3+1/5+...).
        if (!work.SpendGcd(static_cast<double>(adBits), static_cast<double>(bdBits))) {
            return false;
        }
        const bool aSmall = adBits <= bdBits;
        if (mpz_gcd_ui(nullptr, (aSmall ? bd : ad).get_mpz_t(), mpz_get_ui((aSmall ? ad : bd).get_mpz_t())) == 1) {
            const double sum = static_cast<double>(std::max(anBits + bdBits, bnBits + adBits));
            cost = ProductCost(static_cast<double>(anBits), static_cast<double>(bdBits)) +
                   ProductCost(static_cast<double>(bnBits), static_cast<double>(adBits)) +
                   ProductCost(static_cast<double>(adBits), static_cast<double>(bdBits)) + kCallCost + sum / 64.0;
        }
    }
    if (!work.Spend(cost)) {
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
        return (Bits(a.q.get_num()) <= kMaxBits && Bits(a.q.get_den()) <= kMaxBits) || work.TooLarge();
    case u'*':
        if (!ProductFits(an, anBits, bn, bnBits) || !ProductFits(ad, adBits, bd, bdBits)) {
            return work.TooLarge();
        }
        a.q *= b.q;
        return true;
    case u'/':
        if (sgn(bn) == 0) {
            return false;
        }
        if (!ProductFits(an, anBits, bd, bdBits) || !ProductFits(ad, adBits, bn, bnBits)) {
            return work.TooLarge();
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
            // Exact where the base is a perfect power of the denominator
            // (8^(1/3) is 2), else a real.
            mpq_class root = a.q;
            if (ExactRoot(root, bd, work)) {
                a.q = std::move(root);
                return ExactPower(a, bn, work);
            }
            return ApplyReal(op, a, b, work);
        }
        return ExactPower(a, bn, work);
    default:
        return ApplyReal(op, a, b, work); // "&", its exact roots taken before
    }
}

// What WholePart costs for an exact value.
bool SpendWholePart(const Operand& v, Work& work) {
    return !v.exact ||
           work.SpendQuotient(static_cast<double>(Bits(v.q.get_num())), static_cast<double>(Bits(v.q.get_den())));
}

// Exact while both operands are, "&" and a power not whole excepted unless
// their value is rational; no value where the operation has none.
bool Apply(char16_t op, Operand& a, const Operand& b, Work& work) {
    if (op == u'%') {
        // Of the whole parts, with the sign of the dividend (7.9%3.5 is 1).
        mpz_class x, y;
        if (!SpendWholePart(a, work) || !SpendWholePart(b, work) || !WholePart(a, x, work) || !WholePart(b, y, work) ||
            sgn(y) == 0 || !work.SpendQuotient(static_cast<double>(Bits(x)), static_cast<double>(Bits(y)))) {
            return false;
        }
        mpz_tdiv_r(x.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t());
        a.exact = true;
        a.q = x;
        return true;
    }
    if (op == u'&' && a.exact && ExactRoot(a.q, 2, work)) {
        return true; // 9&2 is 3, whatever b is
    }
    if (a.exact && b.exact) {
        return ApplyExact(op, a, b, work);
    }
    if (op == u'\\') {
        // The real quotient's whole part, when its bounds agree on it; 0 for
        // a divisor within a millionth of zero.
        // An exact divisor is judged exactly: 0.000001 has no binary form, so
        // its bounds would straddle the millionth at every precision.
        int tiny = 0;
        if (b.exact) {
            tiny = WithinOneMillionth(b.q) ? 1 : 0;
        } else {
            BigReal yl, yh;
            if (!Bounds(b, work, yl, yh)) {
                return false;
            }
            tiny = WithinOneMillionth(yl, yh);
        }
        if (tiny == 1) {
            a.exact = true;
            a.q = 0;
            return true;
        }
        mpz_class whole;
        if (tiny < 0 || !ApplyReal(u'/', a, b, work) || !WholePart(a, whole, work)) {
            return tiny < 0 ? Undecided(work) : false;
        }
        a.exact = true;
        a.q = whole;
        return true;
    }
    return ApplyReal(op, a, b, work);
}

void Negate(Operand& v) {
    if (v.exact) {
        v.q = -v.q;
    } else {
        mpfr_neg(v.real->low.get(), v.real->low.get(), MPFR_RNDD);
        mpfr_neg(v.real->high.get(), v.real->high.get(), MPFR_RNDU);
        std::swap(v.real->low, v.real->high);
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
        return work.TooLarge();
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

// x x 10^decimals rounded half away from zero, exactly: x is m x 2^e.
mpz_class ScaledAt(const BigReal& x, int decimals) {
    mpz_class scaled;
    const mpfr_exp_t e = mpfr_get_z_2exp(scaled.get_mpz_t(), x.get());
    const bool negative = sgn(scaled) < 0;
    mpz_abs(scaled.get_mpz_t(), scaled.get_mpz_t());
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(decimals));
    scaled *= power;
    if (e >= 0) {
        scaled <<= static_cast<mp_bitcnt_t>(e);
    } else {
        const auto shift = static_cast<mp_bitcnt_t>(-e);
        const bool half = mpz_tstbit(scaled.get_mpz_t(), shift - 1) != 0;
        mpz_fdiv_q_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), shift);
        if (half) {
            ++scaled;
        }
    }
    if (negative) {
        scaled = -scaled;
    }
    return scaled;
}

// The most decimals a real is written with (an exact value within a
// millionth of zero has as many).
constexpr int kMostDecimals = 15;

// A real written as an exact value of its size is: rounded half away from
// zero to 10 decimals, 15 within a millionth of zero, the same at both ends
// of its bounds. Where that is whole and the real may not be, decimals are
// added until one shows it is not, up to 15; a real within half of the 15th
// decimal of a whole number it may not be is written with its 15 zeros, so
// that it never reads as exact. Undecided where the ends differ in a digit
// to be written.
bool WriteReal(const Operand& v, Work& work, ExpressionValue& value) {
    const BigReal& low = v.real->low;
    const BigReal& high = v.real->high;
    const int tiny = WithinOneMillionth(low, high);
    if (tiny < 0 && !work.lastRun) {
        return Undecided(work);
    }
    // At the cap a value at a millionth itself (a rational reached through
    // reals) still has its bounds astride it: it is written with 10 decimals,
    // right to the last of them.
    const bool point = mpfr_equal_p(low.get(), high.get()) != 0;
    auto number = std::make_shared<expression_detail::ExactNumber>();
    mpz_class scaled;
    int decimals = tiny == 1 ? kMostDecimals : 10;
    for (;; ++decimals) {
        const double bits = static_cast<double>(mpfr_get_prec(low.get())) + 4.0 * decimals;
        if (!work.SpendArithmetic(
                2.0, 2.0 * (RealArithmeticCost(static_cast<mpfr_prec_t>(bits)) - RealArithmeticCost(work.precision)))) {
            return false;
        }
        scaled = ScaledAt(low, decimals);
        if (scaled != ScaledAt(high, decimals)) {
            if (work.lastRun && decimals < kMostDecimals) {
                // At the cap, a value at a tie of its last decimal (a
                // rational reached through reals) is written with the next
                // decimal, where its ends agree.
                continue;
            }
            // More precision, by what the bounds' width lacks for a digit past this one.
            BigReal width(mpfr_get_prec(low.get()));
            mpfr_sub(width.get(), high.get(), low.get(), MPFR_RNDU);
            const long lacking = static_cast<long>(mpfr_get_exp(width.get())) + 4L * (decimals + 1) + 16;
            work.wanted = std::max<long>(work.wanted, static_cast<long>(work.precision) + std::max(0L, lacking));
            return Undecided(work);
        }
        mpz_class power;
        mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(decimals));
        if (!mpz_divisible_p(scaled.get_mpz_t(), power.get_mpz_t()) || point) {
            break;
        }
        if (decimals == kMostDecimals) {
            number->zeros = true;
            number->negative = mpfr_sgn(high.get()) < 0;
            break;
        }
    }
    // Its text is written as an exact value's is: charged as there.
    const double whole = std::max(static_cast<double>(mpz_sizeinbase(scaled.get_mpz_t(), 2)), 64.0);
    if (!work.Spend(3.0 * TextCost(whole) + 2.0 * kWrittenDigitCost * whole * 0.30103)) {
        return false;
    }
    number->value = mpq_class(scaled, mpz_class(1));
    mpz_ui_pow_ui(number->value.get_den_mpz_t(), 10, static_cast<unsigned long>(decimals));
    number->value.canonicalize();
    number->decimals = decimals;
    value.Valid = true;
    value.Exact = false;
    value.Real = ExactReal(number->value);
    value.Number = std::move(number);
    return true;
}

ExpressionValue ToValue(Operand& v, Work& work) {
    ExpressionValue value;
    if (!v.exact) {
        return WriteReal(v, work, value) ? value : ExpressionValue{};
    }
    // Its real here, and its texts: the value and the value rounded, each
    // scaled to its decimals, divided and written.
    const double num = static_cast<double>(Bits(v.q.get_num())) + 50.0;
    const double den = static_cast<double>(Bits(v.q.get_den()));
    const double whole = std::max(num - den, 64.0);
    if (!work.Spend(3.0 * (ProductCost(num, 50.0) + QuotientCost(num, den) + TextCost(whole)) +
                    2.0 * kWrittenDigitCost * whole * 0.30103)) {
        return {};
    }
    value.Valid = true;
    value.Exact = true;
    value.Real = ExactReal(v.q);
    auto number = std::make_shared<expression_detail::ExactNumber>();
    number->value.swap(v.q);
    value.Number = std::move(number);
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

namespace {

// A real as WriteReal decided: its digits to the decimals it was written
// with, or a whole number with all 15 of its zeros.
std::string RealWrittenText(const expression_detail::ExactNumber& number) {
    const mpq_class& q = number.value;
    if (number.zeros) {
        const mpz_class whole = abs(q.get_num()) / q.get_den();
        const bool negative = number.negative || sgn(q) < 0;
        return (negative ? "-" : "") + whole.get_str() + "." +
               std::string(static_cast<std::size_t>(number.decimals), '0');
    }
    Scaled scaled;
    scaled.negative = sgn(q) < 0;
    scaled.decimals = static_cast<unsigned long>(number.decimals);
    scaled.fits = false;
    mpz_ui_pow_ui(scaled.big.get_mpz_t(), 10, scaled.decimals);
    scaled.big *= abs(q.get_num());
    mpz_divexact(scaled.big.get_mpz_t(), scaled.big.get_mpz_t(), q.get_den_mpz_t());
    return ScaledText(scaled);
}

} // namespace

CWString ExpressionValueText(const ExpressionValue& value) {
    if (!value.Number) {
        return {};
    }
    return CWString::FromUtf8(value.Exact ? ExactText(value.Number->value, 10) : RealWrittenText(*value.Number));
}

CWString ExpressionRoundedText(const ExpressionValue& value, int decimals) {
    if (!value.Number) {
        return {};
    }
    const unsigned long wanted = static_cast<unsigned long>(std::max(0, decimals));
    // A real's written value rounded again, as an exact value's is: where it
    // was written with more than 10 decimals, it rounds to a whole number.
    return CWString::FromUtf8(ExactText(value.Number->value, wanted));
}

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
    // Paid before any pass over it: a text too long is not read at all.
    if (!work.Spend(kExpressionLineCost + static_cast<double>(text.GetLength()) * kTextUnitCost)) {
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
    // Reals run again at a higher precision while their bounds leave a
    // written digit open, within the line's one budget of work.
    for (;;) {
        work.StartRun();
        ExpressionValue value = Calculate(text.View(), work);
        const long cap = std::min<long>(kMaxPrecision, kPrecisionMargin + 2L * static_cast<long>(work.realBits));
        if (value.Valid || !work.undecided || work.precision >= cap) {
            return value;
        }
        const long wanted = std::max<long>(4L * work.precision, work.wanted);
        const auto next = static_cast<mpfr_prec_t>(std::min<long>(cap, wanted));
        // The next run does this one's work at its precision, and writes a
        // value of the size met: a line that cannot pay for that ends here,
        // before the work.
        const double written = static_cast<double>(std::max<std::size_t>(work.realBits, 64));
        if (!work.Affords(work.RunCostAt(next) + 3.0 * TextCost(written) +
                          2.0 * kWrittenDigitCost * written * 0.30103)) {
            return {};
        }
        work.precision = next;
        work.lastRun = work.precision >= cap;
        work.undecided = false;
        work.wanted = 0;
    }
}

bool ExpressionBudget::Spend(double units) {
    if (units > m_left) {
        m_exhausted = true;
        return false;
    }
    m_left -= units;
    return true;
}

bool rg_QiaolunShuZhiBiaoDaShiYunSuanLei::MayBeExpression(std::u16string_view text) {
    return HoldsOperator(text);
}

double rg_QiaolunShuZhiBiaoDaShiYunSuanLei::Evaluate(CWString& text) {
    const ExpressionValue value = EvaluateValue(text);
    return value.Valid && std::isfinite(value.Real) ? value.Real : ExpressionFailureValue;
}
