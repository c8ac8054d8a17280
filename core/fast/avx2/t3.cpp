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
    std::size_t written = 0;
    double r = 0.0;
    const double no_value = __builtin_nan("");
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = x[i];
        // All six stages at once. alpha > 0, so a non-finite input or stage
        // makes every later stage non-finite too: testing n5 alone finds it,
        // and the rare element is then taken input first, stage by stage,
        // keeping the stages after the first non-finite one unchanged.
        const double n1 = __builtin_fma(alpha, xi, oma * v1);
        const double n2 = __builtin_fma(alpha, n1, oma * v2);
        const double n3 = __builtin_fma(alpha, n2, oma * v3);
        const double n4 = __builtin_fma(alpha, n3, oma * v4);
        const double n5 = __builtin_fma(alpha, n4, oma * v5);
        if (!finite(n5)) {
            out[i] = no_value;
            if (!finite(xi)) continue;
            v1 = n1;
            if (!finite(v1)) continue;
            v2 = n2;
            if (!finite(v2)) continue;
            v3 = n3;
            if (!finite(v3)) continue;
            v4 = n4;
            if (!finite(v4)) continue;
            v5 = n5;
            continue;  // v5 is the stage that is not finite
        }
        v1 = n1;
        v2 = n2;
        v3 = n3;
        v4 = n4;
        v5 = n5;
        v6 = __builtin_fma(alpha, v5, oma * v6);
        // The weights are read where they are used (out may alias them, so
        // they stay in memory and the stage values keep the registers).
        r = ((c[1] * v5 + c[0] * v6) + c[2] * v4) + c[3] * v3;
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
