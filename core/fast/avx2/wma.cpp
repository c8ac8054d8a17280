// Weighted moving average, 256-bit body: the plain window sums and the
// weighted sums of each lap in one sweep, eight outputs at a time, with the
// block grouping of two separate passes. No fused multiply-add.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

inline double window_sum(const double* w, std::size_t p) {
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
    const __m256d s1 = _mm256_blend_pd(_mm256_permute4x64_pd(d, _MM_SHUFFLE(2, 1, 0, 0)), nz, 0x1);
    const __m256d t = _mm256_add_pd(d, s1);
    const __m256d s2 = _mm256_blend_pd(_mm256_permute4x64_pd(t, _MM_SHUFFLE(1, 0, 0, 0)), nz, 0x3);
    return _mm256_add_pd(t, s2);
}

inline __m256d splat3(__m256d v) { return _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 3, 3)); }


}  // namespace

void wma_passes_avx2(const double* x, std::size_t n, std::size_t p, double* out) {
    const __m256d nz = _mm256_set1_pd(-0.0);
    const std::size_t lap = 16 * p;
    const double nf = static_cast<double>(p);
    const double m = 1.0 / (((nf + 1.0) * nf) * 0.5);
    const __m256d mv = _mm256_set1_pd(m);
    const __m256d nfv = _mm256_set1_pd(nf);
    for (std::size_t s = p - 1; s < n; s += lap) {
        const std::size_t e = (n - s) > lap ? s + lap : n;
        const double S0 = window_sum(x + (s + 1 - p), p);
        const double* w = x + (s + 1 - p);
        double W = -0.0;
        for (std::size_t j = 0; j < p; ++j) W = W + static_cast<double>(j + 1) * w[j];
        out[s] = m * W;
        // Both passes in one sweep, eight outputs at a time: the plain sums of
        // a pair of blocks (carried in sv, every lane the last sum), then the
        // weighted sums of the same two blocks from them (carried in wv).
        __m256d sv = _mm256_set1_pd(S0);
        __m256d wv = _mm256_set1_pd(W);
        std::size_t i = s + 1;
        for (; e - i >= 8; i += 8) {
            const __m256d x0 = _mm256_loadu_pd(x + i);
            const __m256d x1 = _mm256_loadu_pd(x + i + 4);
            const __m256d q0 = prefix4(_mm256_sub_pd(x0, _mm256_loadu_pd(x + i - p)), nz);
            const __m256d q1 = prefix4(_mm256_sub_pd(x1, _mm256_loadu_pd(x + i + 4 - p)), nz);
            const __m256d sv0 = sv;
            const __m256d o0 = _mm256_add_pd(sv0, q0);  // S_i .. S_{i+3}
            const __m256d sv1 = _mm256_add_pd(sv0, splat3(q0));
            const __m256d o1 = _mm256_add_pd(sv1, q1);  // S_{i+4} .. S_{i+7}
            sv = _mm256_add_pd(sv1, splat3(q1));
            // S_{i-1} .. S_{i+2} and S_{i+3} .. S_{i+6}
            const __m256d b0 = _mm256_blend_pd(_mm256_permute4x64_pd(o0, _MM_SHUFFLE(2, 1, 0, 0)), sv0, 0x1);
            const __m256d b1 = _mm256_blend_pd(_mm256_permute4x64_pd(o1, _MM_SHUFFLE(2, 1, 0, 0)), sv1, 0x1);
            const __m256d r0 = prefix4(_mm256_sub_pd(_mm256_mul_pd(nfv, x0), b0), nz);
            _mm256_storeu_pd(out + i, _mm256_mul_pd(mv, _mm256_add_pd(wv, r0)));
            wv = _mm256_add_pd(wv, splat3(r0));
            const __m256d r1 = prefix4(_mm256_sub_pd(_mm256_mul_pd(nfv, x1), b1), nz);
            _mm256_storeu_pd(out + i + 4, _mm256_mul_pd(mv, _mm256_add_pd(wv, r1)));
            wv = _mm256_add_pd(wv, splat3(r1));
        }
        if (i == e) continue;
        // Fewer than eight outputs left in the lap: plain sums one at a time,
        // then the weighted sums in a block of four where one fits.
        double t[9];
        t[0] = _mm256_cvtsd_f64(sv);  // S_{i-1}
        const std::size_t r = e - i;
        double S = t[0];
        for (std::size_t k = 0; k < r; ++k) {
            S = S + (x[i + k] - x[i + k - p]);
            t[k + 1] = S;
        }
        std::size_t k = 0;
        if (r >= 4) {
            const __m256d d = _mm256_sub_pd(_mm256_mul_pd(nfv, _mm256_loadu_pd(x + i)), _mm256_loadu_pd(t));
            const __m256d q = prefix4(d, nz);
            _mm256_storeu_pd(out + i, _mm256_mul_pd(mv, _mm256_add_pd(wv, q)));
            wv = _mm256_add_pd(wv, splat3(q));
            k = 4;
        }
        double Wt = _mm256_cvtsd_f64(wv);
        for (; k < r; ++k) {
            Wt = (nf * x[i + k] - t[k]) + Wt;
            out[i + k] = m * Wt;
        }
    }
}

void wma_avx2(const double* x, std::size_t n, std::size_t p, double* out) {
    const __m256d nan = _mm256_set1_pd(__builtin_nan(""));
    const std::size_t warm = p - 1;
    std::size_t i = 0;
    for (; warm - i >= 4; i += 4) _mm256_storeu_pd(out + i, nan);
    for (; i < warm; ++i) out[i] = __builtin_nan("");
    wma_passes_avx2(x, n, p, out);
}

}  // namespace brenzo::core::fast
