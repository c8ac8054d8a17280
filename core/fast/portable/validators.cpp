// Column validators, portable bodies (two-lane SSE2): blocks of 8 bars as four
// vectors per column, then a four-bar step, a two-bar step and the last bar
// alone; AND over every bar, no early exit.
#include <emmintrin.h>

#include <cmath>
#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Starting value for the AND over the bars: any pass mask leaves it unchanged, and with n == 0 it
// survives to the end, so an empty column counts as valid.
inline __m128d all_ones() { return _mm_castsi128_pd(_mm_set1_epi32(-1)); }

// Tests two bars at once and returns an all-ones lane for a bar that passes. A finite value times
// zero is zero, while an infinity or NaN gives NaN, which fails the equality. The close needs no
// such test, since lying between a finite low and high already makes it finite.
inline __m128d hlc2(const double* h, const double* l, const double* c) {
    const __m128d zero = _mm_setzero_pd();
    const __m128d H = _mm_loadu_pd(h), L = _mm_loadu_pd(l), C = _mm_loadu_pd(c);
    const __m128d fh = _mm_cmpeq_pd(_mm_mul_pd(H, zero), zero);
    const __m128d fl = _mm_cmpeq_pd(_mm_mul_pd(L, zero), zero);
    return _mm_and_pd(_mm_and_pd(fh, fl), _mm_and_pd(_mm_cmple_pd(L, C), _mm_cmple_pd(C, H)));
}

// Uses & rather than && so that each comparison is evaluated without a branch; the tests match one
// lane of hlc2.
inline bool hlc1(double h, double l, double c) {
    return (h * 0.0 == 0.0) & (l * 0.0 == 0.0) & (l <= c) & (c <= h);
}

inline __m128d ohlcv2(const double* o, const double* h, const double* l, const double* c, const double* v,
                      __m128d b) {
    // Only the sign bit is set here, so the andnot below clears it and yields the absolute value.
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d O = _mm_loadu_pd(o), H = _mm_loadu_pd(h), L = _mm_loadu_pd(l);
    const __m128d C = _mm_loadu_pd(c), V = _mm_loadu_pd(v);
    const __m128d m0 = _mm_and_pd(_mm_cmple_pd(L, O), _mm_cmple_pd(O, H));
    const __m128d m1 = _mm_and_pd(_mm_cmple_pd(L, C), _mm_cmple_pd(C, H));
    // A volume of -0.0 passes because it compares equal to zero; a NaN fails both comparisons.
    const __m128d m2 = _mm_and_pd(_mm_cmple_pd(_mm_setzero_pd(), V), _mm_cmple_pd(V, b));
    // Only low and high are held against the bound: m0 and m1 place open and close between them,
    // so their magnitudes are within it too.
    const __m128d m3 =
        _mm_and_pd(_mm_cmple_pd(_mm_andnot_pd(sign, L), b), _mm_cmple_pd(_mm_andnot_pd(sign, H), b));
    return _mm_and_pd(_mm_and_pd(m0, m1), _mm_and_pd(m2, m3));
}

inline bool ohlcv1(double o, double h, double l, double c, double v, double b) {
    return (l <= o) & (o <= h) & (l <= c) & (c <= h) & (0.0 <= v) & (v <= b) & (std::fabs(l) <= b) &
           (std::fabs(h) <= b);
}

}  // namespace

bool hlc_valid_portable(const double* h, const double* l, const double* c, std::size_t n) {
    __m128d acc = all_ones();
    std::size_t i = 0;
    // i never passes n, so the unsigned n - i cannot wrap. For n = 15 the steps take 8, 4, 2 and
    // then 1 bar.
    for (; n - i >= 8; i += 8)
        for (std::size_t k = 0; k < 8; k += 2) acc = _mm_and_pd(acc, hlc2(h + i + k, l + i + k, c + i + k));
    if (n - i >= 4) {
        acc = _mm_and_pd(acc, hlc2(h + i, l + i, c + i));
        acc = _mm_and_pd(acc, hlc2(h + i + 2, l + i + 2, c + i + 2));
        i += 4;
    }
    if (n - i >= 2) {
        acc = _mm_and_pd(acc, hlc2(h + i, l + i, c + i));
        i += 2;
    }
    // The mask gathers one sign bit per lane, so 0x3 means that no bar failed in either lane.
    bool ok = _mm_movemask_pd(acc) == 0x3;
    if (i < n) ok &= hlc1(h[i], l[i], c[i]);
    return ok;
}

bool ohlcv_within_portable(const double* o, const double* h, const double* l, const double* c,
                           const double* v, std::size_t n, double bound) {
    const __m128d b = _mm_set1_pd(bound);
    __m128d acc = all_ones();
    std::size_t i = 0;
    for (; n - i >= 8; i += 8)
        for (std::size_t k = 0; k < 8; k += 2)
            acc = _mm_and_pd(acc, ohlcv2(o + i + k, h + i + k, l + i + k, c + i + k, v + i + k, b));
    if (n - i >= 4) {
        acc = _mm_and_pd(acc, ohlcv2(o + i, h + i, l + i, c + i, v + i, b));
        acc = _mm_and_pd(acc, ohlcv2(o + i + 2, h + i + 2, l + i + 2, c + i + 2, v + i + 2, b));
        i += 4;
    }
    if (n - i >= 2) {
        acc = _mm_and_pd(acc, ohlcv2(o + i, h + i, l + i, c + i, v + i, b));
        i += 2;
    }
    bool ok = _mm_movemask_pd(acc) == 0x3;
    if (i < n) ok &= ohlcv1(o[i], h[i], l[i], c[i], v[i], bound);
    return ok;
}

}  // namespace brenzo::core::fast
