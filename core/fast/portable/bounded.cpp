// |x| <= bound over a block, portable body (two-lane SSE2). NaN fails.
#include <emmintrin.h>

#include <cmath>
#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

// Clears each sign bit, compares with bound and ANDs the masks into two accumulators, reading the
// whole block even after a failure. A NaN compares false and so fails; n = 0 gives true, since the
// accumulators start as all ones.
bool bounded_portable(const double* x, std::size_t n, double bound) {
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d b = _mm_set1_pd(bound);
    __m128d acc0 = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128d acc1 = acc0;
    std::size_t i = 0;
    for (; n - i >= 4; i += 4) {
        acc0 = _mm_and_pd(acc0, _mm_cmple_pd(_mm_andnot_pd(sign, _mm_loadu_pd(x + i)), b));
        acc1 = _mm_and_pd(acc1, _mm_cmple_pd(_mm_andnot_pd(sign, _mm_loadu_pd(x + i + 2)), b));
    }
    bool ok = _mm_movemask_pd(_mm_and_pd(acc0, acc1)) == 0x3;
    for (; i < n; ++i) ok &= std::fabs(x[i]) <= bound;
    return ok;
}

}  // namespace brenzo::core::fast
