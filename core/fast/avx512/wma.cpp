// Weighted moving average at the AVX-512 level: the 256-bit arithmetic, with
// the warm-up NaN fill written 512 bits at a time.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

void wma_avx512(const double* x, std::size_t n, std::size_t p, double* out) {
    const __m512d nan = _mm512_set1_pd(__builtin_nan(""));
    const std::size_t warm = p - 1;
    std::size_t i = 0;
    for (; warm - i >= 8; i += 8) _mm512_storeu_pd(out + i, nan);
    for (; i < warm; ++i) out[i] = __builtin_nan("");
    wma_passes_avx2(x, n, p, out);
}

}  // namespace brenzo::core::fast
