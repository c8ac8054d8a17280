// |x| <= bound over a block, 256-bit body. Ordered comparisons: NaN fails.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

// Clears each sign bit, compares the magnitudes with the bound and ANDs the lane masks into two
// accumulators, which are merged once after the loops; up to three leftover elements are tested
// one by one. The cost depends on n alone, and n == 0 returns true.
bool bounded_avx2(const double* x, std::size_t n, double bound) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d b = _mm256_set1_pd(bound);
    __m256d acc0 = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    __m256d acc1 = acc0;
    std::size_t i = 0;
    // i never exceeds n, so the unsigned n - i cannot wrap.
    for (; n - i >= 8; i += 8) {
        const __m256d a0 = _mm256_andnot_pd(sign, _mm256_loadu_pd(x + i));
        const __m256d a1 = _mm256_andnot_pd(sign, _mm256_loadu_pd(x + i + 4));
        acc0 = _mm256_and_pd(acc0, _mm256_cmp_pd(a0, b, _CMP_LE_OQ));
        acc1 = _mm256_and_pd(acc1, _mm256_cmp_pd(a1, b, _CMP_LE_OQ));
    }
    if (n - i >= 4) {
        const __m256d a0 = _mm256_andnot_pd(sign, _mm256_loadu_pd(x + i));
        acc0 = _mm256_and_pd(acc0, _mm256_cmp_pd(a0, b, _CMP_LE_OQ));
        i += 4;
    }
    bool ok = _mm256_movemask_pd(_mm256_and_pd(acc0, acc1)) == 0xF;
    for (; i < n; ++i) ok &= __builtin_fabs(x[i]) <= bound;
    return ok;
}

}  // namespace brenzo::core::fast
