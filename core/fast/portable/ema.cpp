// Exponential recursion after the seed, portable body: the block recurrence
// of the 256-bit body on two-lane SSE2 vectors. No fused multiply-add.
#include <emmintrin.h>

#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Four-lane prefix scan held as (lo, hi) = lanes (0, 1), (2, 3).
inline void scan4(__m128d& lo, __m128d& hi, __m128d dv, __m128d d2v, __m128d nz) {
    // With d = 0.5, the terms 4, 0, 0, 0 become 4, 2, 0, 0 here and 4, 2, 1, 0.5 after the second
    // step: each lane sums the earlier terms, weighted by d to the power of their distance.
    const __m128d l1 = _mm_add_pd(lo, _mm_mul_pd(_mm_unpacklo_pd(nz, lo), dv));
    const __m128d h1 = _mm_add_pd(hi, _mm_mul_pd(_mm_shuffle_pd(lo, hi, 0x1), dv));
    lo = l1;  // lanes 0 and 1 take -0.0 in the second step: unchanged
    hi = _mm_add_pd(h1, _mm_mul_pd(l1, d2v));
}

inline __m128d splat_high(__m128d v) { return _mm_unpackhi_pd(v, v); }

}  // namespace

double ema_portable(const double* x, std::size_t start, std::size_t n, double alpha, double d, double y,
                    double* out) {
    const double d2 = d * d;
    const double d3 = d * d2;
    const double d4 = d2 * d2;
    const double d8 = d4 * d4;
    const __m128d pw1lo = _mm_setr_pd(d, d2), pw1hi = _mm_setr_pd(d3, d4);
    const __m128d pw2lo = _mm_setr_pd(d4 * d, d4 * d2), pw2hi = _mm_setr_pd(d4 * d3, d4 * d4);
    const __m128d av = _mm_set1_pd(alpha);
    const __m128d dv = _mm_set1_pd(d);
    const __m128d d2v = _mm_set1_pd(d2);
    const __m128d d8v = _mm_set1_pd(d8);
    const __m128d nz = _mm_set1_pd(-0.0);
    __m128d yv = _mm_set1_pd(y);
    std::size_t i = start;
    // The subtraction is unsigned, so start must not exceed n; with start equal to n nothing is
    // written and y comes back unchanged.
    for (; n - i >= 8; i += 8) {
        __m128d plo = _mm_mul_pd(av, _mm_loadu_pd(x + i));
        __m128d phi = _mm_mul_pd(av, _mm_loadu_pd(x + i + 2));
        __m128d qlo = _mm_mul_pd(av, _mm_loadu_pd(x + i + 4));
        __m128d qhi = _mm_mul_pd(av, _mm_loadu_pd(x + i + 6));
        scan4(plo, phi, dv, d2v, nz);
        scan4(qlo, qhi, dv, d2v, nz);
        const __m128d p3 = splat_high(phi);
        // Extends the second scan over the first four terms, whose weighted sum is p3.
        qlo = _mm_add_pd(qlo, _mm_mul_pd(p3, pw1lo));
        qhi = _mm_add_pd(qhi, _mm_mul_pd(p3, pw1hi));
        _mm_storeu_pd(out + i, _mm_add_pd(_mm_mul_pd(yv, pw1lo), plo));
        _mm_storeu_pd(out + i + 2, _mm_add_pd(_mm_mul_pd(yv, pw1hi), phi));
        _mm_storeu_pd(out + i + 4, _mm_add_pd(_mm_mul_pd(pw2lo, yv), qlo));
        _mm_storeu_pd(out + i + 6, _mm_add_pd(_mm_mul_pd(pw2hi, yv), qhi));
        // Only the eighth average passes to the next group, held in both lanes.
        yv = _mm_add_pd(splat_high(qhi), _mm_mul_pd(d8v, yv));
    }
    y = _mm_cvtsd_f64(yv);
    for (; i < n; ++i) {
        // Rounds at each step, unlike the grouped form, so cutting a series at another place can
        // change the last bits.
        y = alpha * x[i] + d * y;
        out[i] = y;
    }
    return y;
}

}  // namespace brenzo::core::fast
