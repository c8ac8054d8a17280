// Ordered sliding sums, 256-bit body: eight outputs per step in two vectors,
// each lane adding its own terms in index order.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

void ordered_window_sums_avx2(const double* d, std::size_t m, std::size_t count, double* sums) {
    std::size_t t = 0;
    for (; t + 8 <= count; t += 8) {
        __m256d a = _mm256_set1_pd(-0.0), b = a;
        for (std::size_t k = 1; k <= m; ++k) {
            a = _mm256_add_pd(a, _mm256_loadu_pd(d + t + k));
            b = _mm256_add_pd(b, _mm256_loadu_pd(d + t + k + 4));
        }
        _mm256_storeu_pd(sums + t, a);
        _mm256_storeu_pd(sums + t + 4, b);
    }
    for (; t < count; ++t) {
        double s = -0.0;
        for (std::size_t k = 1; k <= m; ++k) s = s + d[t + k];
        sums[t] = s;
    }
}

}  // namespace brenzo::core::fast
