// Exact chained exponential averages (DEMA, TEMA) once every stage is seeded,
// with the FMA instruction: the same correctly rounded operations as the
// streaming step, without its per-element dispatch.
#include <immintrin.h>

#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

inline double fused(double a, double b, double c) {
    return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}
// x - x is +0.0 exactly for finite x, NaN for NaN and infinities.
inline bool finite(double x) { return x - x == 0.0; }

}  // namespace

void dema_exact_fma_avx2(const double* x, std::size_t n, double alpha, double oma, double* e1_io,
                         double* e2_io, double* out) {
    const double nan = __builtin_nan("");
    double e1 = *e1_io, e2 = *e2_io;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = x[i];
        if (!finite(v)) {
            out[i] = nan;
            continue;
        }
        e1 = fused(alpha, v, oma * e1);
        if (!finite(e1)) {
            out[i] = nan;
            continue;
        }
        e2 = fused(alpha, e1, oma * e2);
        out[i] = (e1 + e1) - e2;
    }
    *e1_io = e1;
    *e2_io = e2;
}

void tema_exact_fma_avx2(const double* x, std::size_t n, double alpha, double oma, double* e1_io,
                         double* e2_io, double* e3_io, double* out) {
    const double nan = __builtin_nan("");
    double e1 = *e1_io, e2 = *e2_io, e3 = *e3_io;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = x[i];
        if (!finite(v)) {
            out[i] = nan;
            continue;
        }
        e1 = fused(alpha, v, oma * e1);
        if (!finite(e1)) {
            out[i] = nan;
            continue;
        }
        e2 = fused(alpha, e1, oma * e2);
        if (!finite(e2)) {
            out[i] = nan;
            continue;
        }
        e3 = fused(alpha, e2, oma * e3);
        out[i] = (e1 * 3.0 - e2 * 3.0) + e3;
    }
    *e1_io = e1;
    *e2_io = e2;
    *e3_io = e3;
}

}  // namespace brenzo::core::fast
