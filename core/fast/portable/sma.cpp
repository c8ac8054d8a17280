// Simple moving average, portable body (two-lane SSE2 vectors, the x86-64
// baseline). Same operation order as the 256-bit body.
#include <emmintrin.h>

#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Eight lane-wise partial sums as four two-lane vectors (lanes 0-1, 2-3, 4-5,
// 6-7); a leftover group of four goes to lanes 0-3.
double window_sum(const double* w, std::size_t p) {
    const __m128d nz = _mm_set1_pd(-0.0);
    __m128d a0 = nz, a1 = nz, a2 = nz, a3 = nz;
    std::size_t j = 0;
    for (; p - j >= 8; j += 8) {
        a0 = _mm_add_pd(a0, _mm_loadu_pd(w + j));
        a1 = _mm_add_pd(a1, _mm_loadu_pd(w + j + 2));
        a2 = _mm_add_pd(a2, _mm_loadu_pd(w + j + 4));
        a3 = _mm_add_pd(a3, _mm_loadu_pd(w + j + 6));
    }
    if (p - j >= 4) {
        a0 = _mm_add_pd(a0, _mm_loadu_pd(w + j));
        a1 = _mm_add_pd(a1, _mm_loadu_pd(w + j + 2));
        j += 4;
    }
    const __m128d e = _mm_add_pd(_mm_add_pd(a0, a2), _mm_add_pd(a1, a3));
    double s = _mm_cvtsd_f64(_mm_add_sd(e, _mm_unpackhi_pd(e, e)));
    for (; j < p; ++j) s = s + w[j];
    return s;
}

// Block prefix of four differences held as (lo, hi) = (d0, d1), (d2, d3).
inline void prefix4(__m128d& lo, __m128d& hi, __m128d nz) {
    const __m128d tl = _mm_add_pd(lo, _mm_unpacklo_pd(nz, lo));      // d0, d1+d0
    const __m128d th = _mm_add_pd(hi, _mm_shuffle_pd(lo, hi, 0x1));  // d2+d1, d3+d2
    lo = tl;
    hi = _mm_add_pd(th, tl);
}

inline __m128d splat_high(__m128d v) { return _mm_unpackhi_pd(v, v); }

}  // namespace

void sma_portable(const double* x, std::size_t n, std::size_t p, double* out) {
    const double r = 1.0 / static_cast<double>(p);
    const __m128d rv = _mm_set1_pd(r);
    const __m128d nz = _mm_set1_pd(-0.0);
    const std::size_t lap = 16 * p;
    for (std::size_t s = p - 1; s < n; s += lap) {
        const std::size_t e = (n - s) > lap ? s + lap : n;
        const double S0 = window_sum(x + (s + 1 - p), p);
        out[s] = r * S0;
        std::size_t i = s + 1;
        __m128d sv = _mm_set1_pd(S0);  // the running sum in both lanes
        for (; e - i >= 8; i += 8) {
            for (std::size_t k = 0; k < 8; k += 4) {
                const double* a = x + i + k;
                const double* b = a - p;
                __m128d lo = _mm_sub_pd(_mm_loadu_pd(a), _mm_loadu_pd(b));
                __m128d hi = _mm_sub_pd(_mm_loadu_pd(a + 2), _mm_loadu_pd(b + 2));
                prefix4(lo, hi, nz);
                _mm_storeu_pd(out + i + k, _mm_mul_pd(rv, _mm_add_pd(sv, lo)));
                _mm_storeu_pd(out + i + k + 2, _mm_mul_pd(rv, _mm_add_pd(sv, hi)));
                sv = _mm_add_pd(sv, splat_high(hi));
            }
        }
        double S = _mm_cvtsd_f64(sv);
        for (; i < e; ++i) {
            S = S + (x[i] - x[i - p]);
            out[i] = r * S;
        }
    }
}

}  // namespace brenzo::core::fast
