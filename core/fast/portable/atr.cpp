// Average true range recurrence after the seed, portable body: the blocks and
// groups of eight of the 256-bit body on two-lane SSE2 vectors. Products and
// sums are rounded one by one.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Runs y = lambda * y + coef * tr over rows start to n - 1 and returns the last y, so a caller can
// carry on from it. Each pass fills a stack buffer with up to 512 true ranges, then runs the
// recurrence over that buffer, with y linking one pass to the next. Groups of eight add powers of
// lambda times the incoming y to a prefix scan of the new terms, and leftover rows go one by one.
// Row i reads c[i - 1], so start must be at least 1.
constexpr std::size_t BLOCK = 512;

void true_ranges(const double* h, const double* l, const double* c, std::size_t i, std::size_t m,
                 double* tr) {
    const __m128d abs_mask = _mm_castsi128_pd(_mm_set1_epi64x(INT64_C(0x7FFFFFFFFFFFFFFF)));
    std::size_t k = 0;
    for (; k + 2 <= m; k += 2) {
        const __m128d hv = _mm_loadu_pd(h + i + k);
        const __m128d lv = _mm_loadu_pd(l + i + k);
        const __m128d pv = _mm_loadu_pd(c + i + k - 1);
        const __m128d d = _mm_sub_pd(hv, lv);
        const __m128d a = _mm_and_pd(_mm_sub_pd(hv, pv), abs_mask);
        const __m128d b = _mm_and_pd(_mm_sub_pd(lv, pv), abs_mask);
        // With high 12, low 10 and previous close 13 the candidates are 2, 1 and 3, so the true
        // range is 3.
        _mm_storeu_pd(tr + k, _mm_max_pd(_mm_max_pd(d, a), b));
    }
    for (; k < m; ++k) {
        const double p = c[i + k - 1];
        const double d = h[i + k] - l[i + k];
        double a = h[i + k] - p;
        a = a < 0.0 ? -a : a;
        double b = l[i + k] - p;
        b = b < 0.0 ? -b : b;
        // On a tie or a NaN these picks take the second operand, as _mm_max_pd does, so an odd
        // last row follows the same rule as the pairs.
        const double t = d > a ? d : a;
        tr[k] = t > b ? t : b;
    }
}

// Four-lane scan held as (lo, hi) = lanes (0, 1), (2, 3):
// a(j) = u(j) + lam * u(j - 1), q(j) = a(j) + lam^2 * a(j - 2).
inline void scan4(__m128d& lo, __m128d& hi, __m128d lam, __m128d lam2, __m128d nz) {
    // The -0.0 shifted into lane 0 leaves u(0) as it is, even a negative zero. With lam = 0.5 and
    // u = 1, 1, 1, 1 the first step gives 1, 1.5, 1.5, 1.5 and the second 1, 1.5, 1.75, 1.875.
    const __m128d a_lo = _mm_add_pd(lo, _mm_mul_pd(lam, _mm_unpacklo_pd(nz, lo)));
    const __m128d a_hi = _mm_add_pd(hi, _mm_mul_pd(lam, _mm_shuffle_pd(lo, hi, 0x1)));
    lo = a_lo;
    hi = _mm_add_pd(a_hi, _mm_mul_pd(lam2, a_lo));
}

inline __m128d splat_high(__m128d v) { return _mm_unpackhi_pd(v, v); }

}  // namespace

double atr_portable(const double* h, const double* l, const double* c, std::size_t start, std::size_t n,
                    double coef, double lambda, double y, double* out) {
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
        true_ranges(h, l, c, i, m, tr);
        __m128d yv = _mm_set1_pd(y);
        std::size_t k = 0;
        for (; k + 8 <= m; k += 8) {
            // Aligned loads are valid because tr is 16-byte aligned and k moves in eights.
            __m128d qlo = _mm_mul_pd(cv, _mm_load_pd(tr + k));
            __m128d qhi = _mm_mul_pd(cv, _mm_load_pd(tr + k + 2));
            __m128d rlo = _mm_mul_pd(cv, _mm_load_pd(tr + k + 4));
            __m128d rhi = _mm_mul_pd(cv, _mm_load_pd(tr + k + 6));
            scan4(qlo, qhi, lv, l2v, nz);
            scan4(rlo, rhi, lv, l2v, nz);
            const __m128d q3 = splat_high(qhi);
            // The second four have scanned only their own terms; lambda^1 to lambda^4 times the
            // first half's last prefix bring in the earlier four.
            rlo = _mm_add_pd(rlo, _mm_mul_pd(pw1lo, q3));
            rhi = _mm_add_pd(rhi, _mm_mul_pd(pw1hi, q3));
            _mm_storeu_pd(out + i + k, _mm_add_pd(_mm_mul_pd(pw1lo, yv), qlo));
            _mm_storeu_pd(out + i + k + 2, _mm_add_pd(_mm_mul_pd(pw1hi, yv), qhi));
            _mm_storeu_pd(out + i + k + 4, _mm_add_pd(_mm_mul_pd(pw2lo, yv), rlo));
            _mm_storeu_pd(out + i + k + 6, _mm_add_pd(_mm_mul_pd(pw2hi, yv), rhi));
            // Both lanes get the value just stored for the eighth row, ready to be multiplied by
            // the next group's powers.
            yv = _mm_add_pd(_mm_mul_pd(l8v, yv), splat_high(rhi));
        }
        y = _mm_cvtsd_f64(yv);
        for (; k < m; ++k) {
            y = lambda * y + coef * tr[k];
            out[i + k] = y;
        }
        i += m;
    }
    return y;
}

}  // namespace brenzo::core::fast
