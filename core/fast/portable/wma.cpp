// Weighted moving average, portable body (two-lane SSE2): plain window sums
// into the output, then the weighted sums over the same laps.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Sums start from -0.0 because adding it changes no value, not even a negative zero; starting from
// +0.0 would turn a window of negative zeros into +0.0.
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
    // The order of these additions fixes the rounding, so regrouping them can change the last
    // bits. With p = 11, eight terms go through the lanes and the last three are added one by one.
    const __m128d e = _mm_add_pd(_mm_add_pd(a0, a2), _mm_add_pd(a1, a3));
    double s = _mm_cvtsd_f64(_mm_add_sd(e, _mm_unpackhi_pd(e, e)));
    for (; j < p; ++j) s = s + w[j];
    return s;
}

// (d0, d1+d0), ((d2+d1)+d0, (d3+d2)+(d1+d0)).
inline void prefix4(__m128d& lo, __m128d& hi, __m128d nz) {
    // Both sums must be formed before lo is overwritten. For differences 1, 2, 3, 4, tl is (1, 3)
    // and th is (5, 7), so the results are (1, 3) and (6, 10).
    const __m128d tl = _mm_add_pd(lo, _mm_unpacklo_pd(nz, lo));
    const __m128d th = _mm_add_pd(hi, _mm_shuffle_pd(lo, hi, 0x1));
    lo = tl;
    hi = _mm_add_pd(th, tl);
}

inline __m128d splat_high(__m128d v) { return _mm_unpackhi_pd(v, v); }

}  // namespace

// x and out must not overlap: the second pass reads x again after the first has filled out with
// plain sums.
void wma_portable(const double* x, std::size_t n, std::size_t p, double* out) {
    const double nan = __builtin_nan("");
    for (std::size_t i = 0; i + 1 < p; ++i) out[i] = nan;
    const __m128d nz = _mm_set1_pd(-0.0);
    // A running sum gathers rounding error, so it is summed afresh every 16 * p rows; for p = 5
    // that is every 80 rows.
    const std::size_t lap = 16 * p;
    // Pass 1: plain window sums.
    for (std::size_t s = p - 1; s < n; s += lap) {
        // Comparing the remaining length first keeps s + lap from being formed when it would pass
        // the end.
        const std::size_t e = (n - s) > lap ? s + lap : n;
        const double S0 = window_sum(x + (s + 1 - p), p);
        out[s] = S0;
        std::size_t i = s + 1;
        __m128d sv = _mm_set1_pd(S0);
        for (; e - i >= 8; i += 8) {
            for (std::size_t k = 0; k < 8; k += 4) {
                const double* a = x + i + k;
                const double* b = a - p;
                __m128d lo = _mm_sub_pd(_mm_loadu_pd(a), _mm_loadu_pd(b));
                __m128d hi = _mm_sub_pd(_mm_loadu_pd(a + 2), _mm_loadu_pd(b + 2));
                prefix4(lo, hi, nz);
                _mm_storeu_pd(out + i + k, _mm_add_pd(sv, lo));
                _mm_storeu_pd(out + i + k + 2, _mm_add_pd(sv, hi));
                // The high lane of hi is the total of all four differences, so adding it moves the
                // running sum to the last row written.
                sv = _mm_add_pd(sv, splat_high(hi));
            }
        }
        double S = _mm_cvtsd_f64(sv);
        for (; i < e; ++i) {
            S = S + (x[i] - x[i - p]);
            out[i] = S;
        }
    }
    // Pass 2: weighted sums, each lap re-summed from the input.
    const double nf = static_cast<double>(p);
    // The weights 1 to p add up to p(p + 1) / 2; for p = 4 that is 10 and m is 0.1.
    const double m = 1.0 / (((nf + 1.0) * nf) * 0.5);
    const __m128d mv = _mm_set1_pd(m);
    const __m128d nfv = _mm_set1_pd(nf);
    for (std::size_t s = p - 1; s < n; s += lap) {
        const std::size_t e = (n - s) > lap ? s + lap : n;
        const double* w = x + (s + 1 - p);
        double W = -0.0;
        for (std::size_t j = 0; j < p; ++j) W = W + static_cast<double>(j + 1) * w[j];
        // Must be read before the next line replaces the plain sum in out[s] with the weighted
        // average.
        double prev = out[s];  // S_{i-1} for the next output
        out[s] = m * W;
        std::size_t i = s + 1;
        __m128d wv = _mm_set1_pd(W);
        for (; e - i >= 4; i += 4) {
            // These plain sums from pass 1 have to be loaded before the stores below overwrite the
            // same four slots.
            const __m128d s01 = _mm_loadu_pd(out + i);
            const __m128d s23 = _mm_loadu_pd(out + i + 2);
            const __m128d before_lo = _mm_shuffle_pd(_mm_set_sd(prev), s01, 0x0);  // S_{i-1}, S_i
            const __m128d before_hi = _mm_shuffle_pd(s01, s23, 0x1);              // S_{i+1}, S_{i+2}
            prev = _mm_cvtsd_f64(splat_high(s23));
            // Sliding by one bar lowers each old weight by one, which subtracts the previous plain
            // sum, and adds the new bar with weight p. For p = 3 and inputs 1, 2, 3, 4, the
            // weighted sum goes from 14 to 14 + 3 * 4 - 6 = 20.
            __m128d lo = _mm_sub_pd(_mm_mul_pd(nfv, _mm_loadu_pd(x + i)), before_lo);
            __m128d hi = _mm_sub_pd(_mm_mul_pd(nfv, _mm_loadu_pd(x + i + 2)), before_hi);
            prefix4(lo, hi, nz);
            _mm_storeu_pd(out + i, _mm_mul_pd(mv, _mm_add_pd(wv, lo)));
            _mm_storeu_pd(out + i + 2, _mm_mul_pd(mv, _mm_add_pd(wv, hi)));
            wv = _mm_add_pd(wv, splat_high(hi));
        }
        W = _mm_cvtsd_f64(wv);
        for (; i < e; ++i) {
            // Kept aside because out[i] is overwritten below while the next row still needs this
            // sum.
            const double S = out[i];
            W = (nf * x[i] - prev) + W;
            prev = S;
            out[i] = m * W;
        }
    }
}

}  // namespace brenzo::core::fast
