// Weighted moving average, 256-bit body: plain window sums into the output,
// then the weighted sums over the same laps. No fused multiply-add.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Adds eight values per step into two four-lane accumulators and folds the lanes at the end, so
// the additions run in a different order from a left-to-right sum and the last bits can differ.
// With p = 14, the paired loop takes 8 values, the single vector 4 and the scalar loop 2.
inline double window_sum(const double* w, std::size_t p) {
    // Negative zero is the start that changes nothing: -0.0 + -0.0 stays -0.0, while a start of
    // +0.0 would turn it into +0.0.
    const __m256d nz = _mm256_set1_pd(-0.0);
    __m256d lo = nz, hi = nz;
    std::size_t j = 0;
    for (; p - j >= 8; j += 8) {
        lo = _mm256_add_pd(lo, _mm256_loadu_pd(w + j));
        hi = _mm256_add_pd(hi, _mm256_loadu_pd(w + j + 4));
    }
    if (p - j >= 4) {
        lo = _mm256_add_pd(lo, _mm256_loadu_pd(w + j));
        j += 4;
    }
    const __m256d c = _mm256_add_pd(lo, hi);
    const __m128d e = _mm_add_pd(_mm256_castpd256_pd128(c), _mm256_extractf128_pd(c, 1));
    double s = _mm_cvtsd_f64(_mm_add_sd(e, _mm_unpackhi_pd(e, e)));
    for (; j < p; ++j) s = s + w[j];
    return s;
}

// (d0, d1+d0, (d2+d1)+d0, (d3+d2)+(d1+d0)).
inline __m256d prefix4(__m256d d, __m256d nz) {
    // Shifts the lanes up by one to (-0.0, d0, d1, d2); the later shift by two gives (-0.0, -0.0,
    // t0, t1).
    const __m256d s1 = _mm256_blend_pd(_mm256_permute4x64_pd(d, _MM_SHUFFLE(2, 1, 0, 0)), nz, 0x1);
    const __m256d t = _mm256_add_pd(d, s1);
    const __m256d s2 = _mm256_blend_pd(_mm256_permute4x64_pd(t, _MM_SHUFFLE(1, 0, 0, 0)), nz, 0x3);
    return _mm256_add_pd(t, s2);
}

inline __m256d splat3(__m256d v) { return _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 3, 3)); }

}  // namespace

// Needs p >= 1 and an out that does not overlap x, because the second pass reads x again after the
// first has written out. Rows before p - 1 are left alone, and n < p writes nothing.
void wma_passes_avx2(const double* x, std::size_t n, std::size_t p, double* out) {
    const __m256d nz = _mm256_set1_pd(-0.0);
    const std::size_t lap = 16 * p;
    // Each lap sums its first window afresh, so rounding error from sliding carries over at most
    // 16 * p rows.
    for (std::size_t s = p - 1; s < n; s += lap) {
        const std::size_t e = (n - s) > lap ? s + lap : n;
        const double S0 = window_sum(x + (s + 1 - p), p);
        out[s] = S0;
        std::size_t i = s + 1;
        __m256d sv = _mm256_set1_pd(S0);
        for (; e - i >= 8; i += 8) {
            const __m256d d0 = _mm256_sub_pd(_mm256_loadu_pd(x + i), _mm256_loadu_pd(x + i - p));
            const __m256d d1 = _mm256_sub_pd(_mm256_loadu_pd(x + i + 4), _mm256_loadu_pd(x + i + 4 - p));
            const __m256d q0 = prefix4(d0, nz);
            const __m256d q1 = prefix4(d1, nz);
            _mm256_storeu_pd(out + i, _mm256_add_pd(sv, q0));
            sv = _mm256_add_pd(sv, splat3(q0));
            _mm256_storeu_pd(out + i + 4, _mm256_add_pd(sv, q1));
            sv = _mm256_add_pd(sv, splat3(q1));
        }
        double S = _mm256_cvtsd_f64(sv);
        for (; i < e; ++i) {
            S = S + (x[i] - x[i - p]);
            out[i] = S;
        }
    }
    const double nf = static_cast<double>(p);
    const double m = 1.0 / (((nf + 1.0) * nf) * 0.5);
    const __m256d mv = _mm256_set1_pd(m);
    const __m256d nfv = _mm256_set1_pd(nf);
    // Sliding one row lowers each old weight by one, so W_i = W_{i-1} + p * x_i - S_{i-1}. For p =
    // 3 over 1, 2, 3, 4: S = 6 and W = 14, then W = 14 + 12 - 6 = 20, which is 1*2 + 2*3 + 3*4.
    for (std::size_t s = p - 1; s < n; s += lap) {
        const std::size_t e = (n - s) > lap ? s + lap : n;
        const double* w = x + (s + 1 - p);
        double W = -0.0;
        for (std::size_t j = 0; j < p; ++j) W = W + static_cast<double>(j + 1) * w[j];
        // out still holds the plain sums of the first pass, so each one must be saved before the
        // average overwrites it.
        double prev = out[s];
        out[s] = m * W;
        std::size_t i = s + 1;
        __m256d wv = _mm256_set1_pd(W);
        for (; e - i >= 4; i += 4) {
            const __m256d cur = _mm256_loadu_pd(out + i);  // S_i .. S_{i+3}
            // S_{i-1} .. S_{i+2}
            const __m256d before =
                _mm256_blend_pd(_mm256_permute4x64_pd(cur, _MM_SHUFFLE(2, 1, 0, 0)), _mm256_set1_pd(prev), 0x1);
            prev = _mm256_cvtsd_f64(splat3(cur));
            const __m256d d = _mm256_sub_pd(_mm256_mul_pd(nfv, _mm256_loadu_pd(x + i)), before);
            const __m256d q = prefix4(d, nz);
            _mm256_storeu_pd(out + i, _mm256_mul_pd(mv, _mm256_add_pd(wv, q)));
            wv = _mm256_add_pd(wv, splat3(q));
        }
        W = _mm256_cvtsd_f64(wv);
        for (; i < e; ++i) {
            const double S = out[i];
            W = (nf * x[i] - prev) + W;
            prev = S;
            out[i] = m * W;
        }
    }
}

void wma_avx2(const double* x, std::size_t n, std::size_t p, double* out) {
    const __m256d nan = _mm256_set1_pd(__builtin_nan(""));
    // The fill writes p - 1 NaNs whatever n is, so out needs that much room even for a shorter
    // input.
    const std::size_t warm = p - 1;
    std::size_t i = 0;
    for (; warm - i >= 4; i += 4) _mm256_storeu_pd(out + i, nan);
    for (; i < warm; ++i) out[i] = __builtin_nan("");
    wma_passes_avx2(x, n, p, out);
}

}  // namespace brenzo::core::fast
