// Average true range recurrence after the seed, portable body: the blocks and
// groups of eight of the 256-bit body on two-lane SSE2 vectors. Products and
// sums are rounded one by one.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

constexpr std::size_t BLOCK = 512;

// With `bound` > 0 also judges the rows (all three prices within +-bound,
// low <= close <= high) and answers whether every row passed.
bool true_ranges(const double* h, const double* l, const double* c, std::size_t i, std::size_t m, double* tr,
                 double bound = 0.0) {
    const __m128d abs_mask = _mm_castsi128_pd(_mm_set1_epi64x(INT64_C(0x7FFFFFFFFFFFFFFF)));
    const __m128d bv = _mm_set1_pd(bound);
    __m128d ok = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    std::size_t k = 0;
    for (; k + 2 <= m; k += 2) {
        const __m128d hv = _mm_loadu_pd(h + i + k);
        const __m128d lv = _mm_loadu_pd(l + i + k);
        const __m128d cv = _mm_loadu_pd(c + i + k);
        const __m128d pv = _mm_loadu_pd(c + i + k - 1);
        if (bound > 0.0) {
            const __m128d in_h = _mm_cmple_pd(_mm_and_pd(hv, abs_mask), bv);
            const __m128d in_l = _mm_cmple_pd(_mm_and_pd(lv, abs_mask), bv);
            const __m128d in_c = _mm_cmple_pd(_mm_and_pd(cv, abs_mask), bv);
            const __m128d order = _mm_and_pd(_mm_cmple_pd(lv, cv), _mm_cmple_pd(cv, hv));
            ok = _mm_and_pd(ok, _mm_and_pd(_mm_and_pd(in_h, in_l), _mm_and_pd(in_c, order)));
        }
        const __m128d d = _mm_sub_pd(hv, lv);
        const __m128d a = _mm_and_pd(_mm_sub_pd(hv, pv), abs_mask);
        const __m128d b = _mm_and_pd(_mm_sub_pd(lv, pv), abs_mask);
        _mm_storeu_pd(tr + k, _mm_max_pd(_mm_max_pd(d, a), b));
    }
    bool pass = _mm_movemask_pd(ok) == 0x3;
    for (; k < m; ++k) {
        const double p = c[i + k - 1];
        const double d = h[i + k] - l[i + k];
        double a = h[i + k] - p;
        a = a < 0.0 ? -a : a;
        double b = l[i + k] - p;
        b = b < 0.0 ? -b : b;
        const double t = d > a ? d : a;
        tr[k] = t > b ? t : b;
        if (bound > 0.0) {
            const double hk = h[i + k], lk = l[i + k], ck = c[i + k];
            const double ah = hk < 0.0 ? -hk : hk, al = lk < 0.0 ? -lk : lk, ac = ck < 0.0 ? -ck : ck;
            pass = pass && ah <= bound && al <= bound && ac <= bound && lk <= ck && ck <= hk;
        }
    }
    return pass;
}

// Four-lane scan held as (lo, hi) = lanes (0, 1), (2, 3):
// a(j) = u(j) + lam * u(j - 1), q(j) = a(j) + lam^2 * a(j - 2).
inline void scan4(__m128d& lo, __m128d& hi, __m128d lam, __m128d lam2, __m128d nz) {
    const __m128d a_lo = _mm_add_pd(lo, _mm_mul_pd(lam, _mm_unpacklo_pd(nz, lo)));
    const __m128d a_hi = _mm_add_pd(hi, _mm_mul_pd(lam, _mm_shuffle_pd(lo, hi, 0x1)));
    lo = a_lo;
    hi = _mm_add_pd(a_hi, _mm_mul_pd(lam2, a_lo));
}

inline __m128d splat_high(__m128d v) { return _mm_unpackhi_pd(v, v); }

}  // namespace

namespace {

// The blocks of rows [start, n); with bound > 0 a block is judged first and
// the first failing one ends the run (its first row is answered).
std::size_t run_blocks(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                       double coef, double lambda, double bound, double* yp, double* out) {
    double y = *yp;
    const double l2 = lambda * lambda;
    const double l4 = l2 * l2;
    const double l3 = lambda * l2;
    const double l8 = l4 * l4;
    const __m128d pw1lo = _mm_setr_pd(lambda, l2), pw1hi = _mm_setr_pd(l3, l4);
    const __m128d pw2lo = _mm_setr_pd(lambda * l4, l2 * l4), pw2hi = _mm_setr_pd(l3 * l4, l4 * l4);
    const __m128d cv = _mm_set1_pd(coef);
    const __m128d lv = _mm_set1_pd(lambda);
    const __m128d l2v = _mm_set1_pd(l2);
    const __m128d l8v = _mm_set1_pd(l8);
    const __m128d nz = _mm_set1_pd(-0.0);
    alignas(16) double tr[BLOCK];
    for (std::size_t i = start; i < n;) {
        const std::size_t m = n - i < BLOCK ? n - i : BLOCK;
        if (!true_ranges(h, l, c, i, m, tr, bound)) {
            *yp = y;
            return i;
        }
        __m128d yv = _mm_set1_pd(y);
        std::size_t k = 0;
        for (; k + 8 <= m; k += 8) {
            __m128d qlo = _mm_mul_pd(cv, _mm_load_pd(tr + k));
            __m128d qhi = _mm_mul_pd(cv, _mm_load_pd(tr + k + 2));
            __m128d rlo = _mm_mul_pd(cv, _mm_load_pd(tr + k + 4));
            __m128d rhi = _mm_mul_pd(cv, _mm_load_pd(tr + k + 6));
            scan4(qlo, qhi, lv, l2v, nz);
            scan4(rlo, rhi, lv, l2v, nz);
            const __m128d q3 = splat_high(qhi);
            rlo = _mm_add_pd(rlo, _mm_mul_pd(pw1lo, q3));
            rhi = _mm_add_pd(rhi, _mm_mul_pd(pw1hi, q3));
            _mm_storeu_pd(out + i + k, _mm_add_pd(_mm_mul_pd(pw1lo, yv), qlo));
            _mm_storeu_pd(out + i + k + 2, _mm_add_pd(_mm_mul_pd(pw1hi, yv), qhi));
            _mm_storeu_pd(out + i + k + 4, _mm_add_pd(_mm_mul_pd(pw2lo, yv), rlo));
            _mm_storeu_pd(out + i + k + 6, _mm_add_pd(_mm_mul_pd(pw2hi, yv), rhi));
            yv = _mm_add_pd(_mm_mul_pd(l8v, yv), splat_high(rhi));
        }
        y = _mm_cvtsd_f64(yv);
        for (; k < m; ++k) {
            y = lambda * y + coef * tr[k];
            out[i + k] = y;
        }
        i += m;
    }
    *yp = y;
    return n;
}

}  // namespace

double atr_portable(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                    double coef, double lambda, double y, double* out) {
    run_blocks(h, l, c, start, n, coef, lambda, 0.0, &y, out);
    return y;
}

std::size_t atr_judged_portable(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                                double coef, double lambda, double bound, double* y, double* out) {
    return run_blocks(h, l, c, start, n, coef, lambda, bound, y, out);
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

// The exact recurrence with the library's fused multiply-add.
double atr_exact_portable(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                          double n_minus_1, double recip, double v, double* out) {
    for (std::size_t i = start; i < n; ++i) {
        const double p = c[i - 1];
        const double d = h[i] - l[i];
        double up = h[i] - p;
        up = up < 0.0 ? -up : up;
        double dn = l[i] - p;
        dn = dn < 0.0 ? -dn : dn;
        const double t = d > up ? d : up;
        const double tr = t > dn ? t : dn;
        v = __builtin_fma(v, n_minus_1, tr) * recip;
        out[i] = v;
    }
    return v;
}

}  // namespace brenzo::core::fast

namespace brenzo::core::fast {

std::size_t atr_exact_judged_portable(const double* h, const double* l, const double* c, std::size_t start,
                                      std::size_t n, double n_minus_1, double recip, double* v, double* out) {
    constexpr double BIG = 1.7976931348623157e308;
    double y = *v;
    for (std::size_t i = start; i < n; ++i) {
        const double hi = h[i], lo = l[i], cl = c[i];
        const double ah = hi < 0.0 ? -hi : hi, al = lo < 0.0 ? -lo : lo;
        if (!(ah <= BIG && al <= BIG && lo <= cl && cl <= hi)) {
            *v = y;
            return i;
        }
        const double p = c[i - 1];
        const double d = hi - lo;
        double up = hi - p;
        up = up < 0.0 ? -up : up;
        double dn = lo - p;
        dn = dn < 0.0 ? -dn : dn;
        const double t = d > up ? d : up;
        const double tr = t > dn ? t : dn;
        y = __builtin_fma(y, n_minus_1, tr) * recip;
        out[i] = y;
    }
    *v = y;
    return n;
}

}  // namespace brenzo::core::fast
