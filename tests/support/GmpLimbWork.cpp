// Stand-ins for GMP's innermost functions (GMP 6 on x86-64): each adds its
// work to this thread's count and calls GMP's own, found past this program
// in the dynamic linker's order. GMP calls them through its procedure
// linkage table, so its calls from within come here too. Declared here, not
// from gmp.h, which declares only some of them.
#include "tests/support/GmpLimbWork.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {

using Limb = unsigned long;
using Size = long;

thread_local double t_work = 0.0;
bool g_seen = false;

// Work beside a limb product's, as measured here in limb products' time: a
// step of a division by one or two limbs that gives a quotient limb, one of
// an exact division, one that gives only a remainder (pipelined), and whole
// calls on two limbs (a step of Lehmer's gcd, a gcd of two limbs).
constexpr double kQuotientStep = 6.0;
constexpr double kExactQuotientStep = 4.0;
constexpr double kRemainderStep = 1.5;
constexpr double kHalfGcdStep = 120.0;
constexpr double kLimbGcd = 60.0;

template <typename F> F Real(const char* name) {
    void* const found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::abort(); // GMP without this function: nothing could be counted
    }
    return reinterpret_cast<F>(found);
}

double D(Size n) {
    return static_cast<double>(n);
}

} // namespace

namespace test_support {

double GmpLimbWork() {
    return t_work;
}

bool GmpLimbWorkIsCounted() {
    return g_seen;
}

} // namespace test_support

// Each stand-in: its name, return type, parameters, the work it adds, and the
// arguments passed on.
#define RG_GMP_STAND_IN(NAME, RETURN, PARAMS, WORK, ARGS)                                                              \
    extern "C" RETURN NAME PARAMS {                                                                                    \
        using F = RETURN(*) PARAMS;                                                                                    \
        static const F real = Real<F>(#NAME);                                                                          \
        t_work += (WORK);                                                                                              \
        return real ARGS;                                                                                              \
    }

// Products.
extern "C" void __gmpn_mul_basecase(Limb* rp, const Limb* up, Size un, const Limb* vp, Size vn) {
    using F = void (*)(Limb*, const Limb*, Size, const Limb*, Size);
    static const F real = Real<F>("__gmpn_mul_basecase");
    t_work += D(un) * D(vn);
    g_seen = true;
    real(rp, up, un, vp, vn);
}
RG_GMP_STAND_IN(__gmpn_sqr_basecase, void, (Limb * rp, const Limb* up, Size n), D(n) * D(n + 1) / 2.0, (rp, up, n))
RG_GMP_STAND_IN(__gmpn_mullo_basecase, void, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n) * D(n + 1) / 2.0,
                (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_mul_1, Limb, (Limb * rp, const Limb* up, Size n, Limb v), D(n), (rp, up, n, v))
RG_GMP_STAND_IN(__gmpn_mul_1c, Limb, (Limb * rp, const Limb* up, Size n, Limb v, Limb c), D(n), (rp, up, n, v, c))
RG_GMP_STAND_IN(__gmpn_addmul_1, Limb, (Limb * rp, const Limb* up, Size n, Limb v), D(n), (rp, up, n, v))
RG_GMP_STAND_IN(__gmpn_submul_1, Limb, (Limb * rp, const Limb* up, Size n, Limb v), D(n), (rp, up, n, v))
RG_GMP_STAND_IN(__gmpn_mul_2, Limb, (Limb * rp, const Limb* up, Size n, const Limb* vp), 2.0 * D(n), (rp, up, n, vp))
RG_GMP_STAND_IN(__gmpn_addmul_2, Limb, (Limb * rp, const Limb* up, Size n, const Limb* vp), 2.0 * D(n), (rp, up, n, vp))
RG_GMP_STAND_IN(__gmpn_addaddmul_1msb0, Limb, (Limb * rp, const Limb* ap, const Limb* bp, Size n, Limb u, Limb v),
                2.0 * D(n), (rp, ap, bp, n, u, v))

// Sums, differences, shifts and copies.
RG_GMP_STAND_IN(__gmpn_add_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_sub_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_add_nc, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n, Limb c), D(n),
                (rp, up, vp, n, c))
RG_GMP_STAND_IN(__gmpn_sub_nc, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n, Limb c), D(n),
                (rp, up, vp, n, c))
RG_GMP_STAND_IN(__gmpn_addlsh1_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_addlsh2_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_addlsh_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n, unsigned s), D(n),
                (rp, up, vp, n, s))
RG_GMP_STAND_IN(__gmpn_sublsh1_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_rsblsh1_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_rsblsh2_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_rsh1add_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_rsh1sub_n, Limb, (Limb * rp, const Limb* up, const Limb* vp, Size n), D(n), (rp, up, vp, n))
RG_GMP_STAND_IN(__gmpn_lshift, Limb, (Limb * rp, const Limb* up, Size n, unsigned count), D(n), (rp, up, n, count))
RG_GMP_STAND_IN(__gmpn_rshift, Limb, (Limb * rp, const Limb* up, Size n, unsigned count), D(n), (rp, up, n, count))
RG_GMP_STAND_IN(__gmpn_lshiftc, Limb, (Limb * rp, const Limb* up, Size n, unsigned count), D(n), (rp, up, n, count))
RG_GMP_STAND_IN(__gmpn_copyi, void, (Limb * rp, const Limb* up, Size n), D(n), (rp, up, n))
RG_GMP_STAND_IN(__gmpn_copyd, void, (Limb * rp, const Limb* up, Size n), D(n), (rp, up, n))
RG_GMP_STAND_IN(__gmpn_com, void, (Limb * rp, const Limb* up, Size n), D(n), (rp, up, n))

// Divisions and remainders by one or two limbs, a limb at a time.
RG_GMP_STAND_IN(__gmpn_divrem_1, Limb, (Limb * qp, Size qxn, const Limb* up, Size n, Limb d), kQuotientStep* D(n + qxn),
                (qp, qxn, up, n, d))
RG_GMP_STAND_IN(__gmpn_divrem_2, Limb, (Limb * qp, Size qxn, Limb* np, Size nn, const Limb* dp),
                kQuotientStep* D(nn + qxn), (qp, qxn, np, nn, dp))
RG_GMP_STAND_IN(__gmpn_div_qr_2n_pi1, Limb, (Limb * qp, Limb* rp, const Limb* np, Size nn, Limb d1, Limb d0, Limb di),
                kQuotientStep* D(nn), (qp, rp, np, nn, d1, d0, di))
RG_GMP_STAND_IN(__gmpn_divexact_1, void, (Limb * rp, const Limb* up, Size n, Limb d), kExactQuotientStep* D(n),
                (rp, up, n, d))
RG_GMP_STAND_IN(__gmpn_modexact_1c_odd, Limb, (const Limb* up, Size n, Limb d, Limb c), kRemainderStep* D(n),
                (up, n, d, c))
RG_GMP_STAND_IN(__gmpn_mod_1_1p, Limb, (const Limb* ap, Size n, Limb b, const Limb* cps), kRemainderStep* D(n),
                (ap, n, b, cps))
RG_GMP_STAND_IN(__gmpn_mod_1s_2p, Limb, (const Limb* ap, Size n, Limb b, const Limb* cps), kRemainderStep* D(n),
                (ap, n, b, cps))
RG_GMP_STAND_IN(__gmpn_mod_1s_4p, Limb, (const Limb* ap, Size n, Limb b, const Limb* cps), kRemainderStep* D(n),
                (ap, n, b, cps))
RG_GMP_STAND_IN(__gmpn_bdiv_dbm1c, Limb, (Limb * qp, const Limb* ap, Size n, Limb bd, Limb h), D(n), (qp, ap, n, bd, h))

// Gcd steps on two limbs.
RG_GMP_STAND_IN(__gmpn_hgcd2, int, (Limb ah, Limb al, Limb bh, Limb bl, void* matrix), kHalfGcdStep,
                (ah, al, bh, bl, matrix))
RG_GMP_STAND_IN(__gmpn_gcd_11, Limb, (Limb u, Limb v), kLimbGcd, (u, v))
