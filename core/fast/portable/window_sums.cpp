// Ordered sliding sums, portable body: two outputs per two-lane SSE2 vector
// (the x86-64 baseline), each lane adding its own terms in index order.
#include <emmintrin.h>

#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

void ordered_window_sums_portable(const double* d, std::size_t m, std::size_t count, double* sums) {
    std::size_t t = 0;
    for (; t + 4 <= count; t += 4) {
        __m128d a = _mm_set1_pd(-0.0), b = a;
        for (std::size_t k = 1; k <= m; ++k) {
            a = _mm_add_pd(a, _mm_loadu_pd(d + t + k));
            b = _mm_add_pd(b, _mm_loadu_pd(d + t + k + 2));
        }
        _mm_storeu_pd(sums + t, a);
        _mm_storeu_pd(sums + t + 2, b);
    }
    for (; t < count; ++t) {
        double s = -0.0;
        for (std::size_t k = 1; k <= m; ++k) s = s + d[t + k];
        sums[t] = s;
    }
}

}  // namespace brenzo::core::fast
