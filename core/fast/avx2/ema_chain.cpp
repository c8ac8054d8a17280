// Exact chained exponential averages (DEMA, TEMA) once every stage is seeded,
// with the FMA instruction: the same correctly rounded operations as the
// streaming step, without its per-element dispatch.
#include <immintrin.h>

#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// x - x is +0.0 exactly for finite x, NaN for NaN and infinities.
inline bool finite(double x) { return x - x == 0.0; }

}  // namespace

void dema_exact_fma_avx2(const double* x, std::size_t n, double alpha, double oma, double* e1_io,
                         double* e2_io, double* out) {
    const double nan = __builtin_nan("");
    const __m128d a = _mm_set_sd(alpha), o = _mm_set_sd(oma);
    // The averages stay in vector registers: no moves on the dependency chain.
    __m128d e1 = _mm_set_sd(*e1_io), e2 = _mm_set_sd(*e2_io);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = x[i];
        if (!finite(v)) {
            out[i] = nan;
            continue;
        }
        e1 = _mm_fmadd_sd(a, _mm_set_sd(v), _mm_mul_sd(o, e1));
        const double f1 = _mm_cvtsd_f64(e1);
        if (!finite(f1)) {
            out[i] = nan;
            continue;
        }
        e2 = _mm_fmadd_sd(a, e1, _mm_mul_sd(o, e2));
        out[i] = (f1 + f1) - _mm_cvtsd_f64(e2);
    }
    *e1_io = _mm_cvtsd_f64(e1);
    *e2_io = _mm_cvtsd_f64(e2);
}

void tema_exact_fma_avx2(const double* x, std::size_t n, double alpha, double oma, double* e1_io,
                         double* e2_io, double* e3_io, double* out) {
    const double nan = __builtin_nan("");
    const __m128d a = _mm_set_sd(alpha), o = _mm_set_sd(oma);
    __m128d e1 = _mm_set_sd(*e1_io), e2 = _mm_set_sd(*e2_io), e3 = _mm_set_sd(*e3_io);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = x[i];
        if (!finite(v)) {
            out[i] = nan;
            continue;
        }
        e1 = _mm_fmadd_sd(a, _mm_set_sd(v), _mm_mul_sd(o, e1));
        const double f1 = _mm_cvtsd_f64(e1);
        if (!finite(f1)) {
            out[i] = nan;
            continue;
        }
        e2 = _mm_fmadd_sd(a, e1, _mm_mul_sd(o, e2));
        const double f2 = _mm_cvtsd_f64(e2);
        if (!finite(f2)) {
            out[i] = nan;
            continue;
        }
        e3 = _mm_fmadd_sd(a, e2, _mm_mul_sd(o, e3));
        out[i] = (f1 * 3.0 - f2 * 3.0) + _mm_cvtsd_f64(e3);
    }
    *e1_io = _mm_cvtsd_f64(e1);
    *e2_io = _mm_cvtsd_f64(e2);
    *e3_io = _mm_cvtsd_f64(e3);
}

}  // namespace brenzo::core::fast
