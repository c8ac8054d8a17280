// Exponential recursion after the seed, 256-bit body. No fused multiply-add:
// every product and sum is rounded on its own.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Four-lane prefix scan of the weighted inputs: P = P + (P up one lane) * d,
// then P = P + (P up two lanes) * d^2. -0.0 enters the shifted lanes.
static inline __m256d scan4(__m256d a, __m256d d1, __m256d d2, __m256d nz) {
    const __m256d s1 = _mm256_blend_pd(_mm256_permute4x64_pd(a, _MM_SHUFFLE(2, 1, 0, 0)), nz, 0x1);
    const __m256d p = _mm256_add_pd(a, _mm256_mul_pd(s1, d1));
    const __m256d s2 = _mm256_blend_pd(_mm256_permute4x64_pd(p, _MM_SHUFFLE(1, 0, 0, 0)), nz, 0x3);
    return _mm256_add_pd(p, _mm256_mul_pd(s2, d2));
}

static inline __m256d splat3(__m256d v) { return _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 3, 3)); }

}  // namespace

double ema_avx2(const double* x, std::size_t start, std::size_t n, double alpha, double d, double y,
                double* out) {
    const double d2 = d * d;
    const double d3 = d * d2;
    const double d4 = d2 * d2;
    const double d8 = d4 * d4;
    const __m256d pw1 = _mm256_setr_pd(d, d2, d3, d4);
    const __m256d pw2 = _mm256_setr_pd(d4 * d, d4 * d2, d4 * d3, d4 * d4);
    const __m256d av = _mm256_set1_pd(alpha);
    const __m256d dv = _mm256_set1_pd(d);
    const __m256d d2v = _mm256_set1_pd(d2);
    const __m256d d8v = _mm256_set1_pd(d8);
    const __m256d nz = _mm256_set1_pd(-0.0);
    // y is carried broadcast in every lane; the chain from block to block is
    // one multiply and one add.
    __m256d yv = _mm256_set1_pd(y);
    std::size_t i = start;
    for (; n - i >= 8; i += 8) {
        const __m256d p = scan4(_mm256_mul_pd(av, _mm256_loadu_pd(x + i)), dv, d2v, nz);
        __m256d q = scan4(_mm256_mul_pd(av, _mm256_loadu_pd(x + i + 4)), dv, d2v, nz);
        q = _mm256_add_pd(q, _mm256_mul_pd(splat3(p), pw1));
        _mm256_storeu_pd(out + i, _mm256_add_pd(_mm256_mul_pd(yv, pw1), p));
        _mm256_storeu_pd(out + i + 4, _mm256_add_pd(_mm256_mul_pd(pw2, yv), q));
        yv = _mm256_add_pd(splat3(q), _mm256_mul_pd(d8v, yv));
    }
    y = _mm256_cvtsd_f64(yv);
    for (; i < n; ++i) {
        y = alpha * x[i] + d * y;
        out[i] = y;
    }
    return y;
}

}  // namespace brenzo::core::fast
