// The T3 chain after seeding, with the processor's FMA instruction inline.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {
// x - x is 0 exactly for finite x and NaN for NaN or an infinity.
inline bool finite(double x) { return x - x == 0.0; }
}  // namespace

std::size_t t3_chain_avx2(const double* x, std::size_t n, double alpha, double oma, const double* c,
                        double* v, double* out, double* last) {
    double v1 = v[0], v2 = v[1], v3 = v[2], v4 = v[3], v5 = v[4], v6 = v[5];
    const double c1 = c[0], c2 = c[1], c3 = c[2], c4 = c[3];
    std::size_t written = 0;
    double r = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = x[i];
        if (!finite(xi)) continue;
        v1 = __builtin_fma(alpha, xi, oma * v1);
        if (!finite(v1)) continue;
        v2 = __builtin_fma(alpha, v1, oma * v2);
        if (!finite(v2)) continue;
        v3 = __builtin_fma(alpha, v2, oma * v3);
        if (!finite(v3)) continue;
        v4 = __builtin_fma(alpha, v3, oma * v4);
        if (!finite(v4)) continue;
        v5 = __builtin_fma(alpha, v4, oma * v5);
        if (!finite(v5)) continue;
        v6 = __builtin_fma(alpha, v5, oma * v6);
        r = ((c2 * v5 + c1 * v6) + c3 * v4) + c4 * v3;
        out[i] = r;
        ++written;
    }
    v[0] = v1;
    v[1] = v2;
    v[2] = v3;
    v[3] = v4;
    v[4] = v5;
    v[5] = v6;
    if (written) *last = r;
    return written;
}

}  // namespace brenzo::core::fast
