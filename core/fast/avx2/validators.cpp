// Column validators, 256-bit bodies: blocks of 8 bars as two vectors per
// column, the rest bar by bar; AND over every bar, no early exit.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Tests whole columns of bars for ordering and range and folds the answers into one mask.
// hlc_valid_avx2 asks for finite high and low with close between them; ohlcv_within_avx2 also
// places open between them and limits volume and magnitudes by a bound. Each has a helper for four
// bars and a scalar twin for the leftovers, and a rule changed in one must be changed in the
// other. Empty columns pass.
static inline __m256d all_ones() { return _mm256_castsi256_pd(_mm256_set1_epi64x(-1)); }

// Finite high and low (x * 0 == 0 fails for NaN and both infinities) and
// low <= close <= high.
static inline __m256d hlc4(const double* h, const double* l, const double* c) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d H = _mm256_loadu_pd(h), L = _mm256_loadu_pd(l), C = _mm256_loadu_pd(c);
    const __m256d fh = _mm256_cmp_pd(_mm256_mul_pd(H, zero), zero, _CMP_EQ_OQ);
    const __m256d fl = _mm256_cmp_pd(_mm256_mul_pd(L, zero), zero, _CMP_EQ_OQ);
    // Close needs no finite test of its own: a NaN fails these comparisons, and an infinity cannot
    // lie between finite limits.
    const __m256d lc = _mm256_cmp_pd(L, C, _CMP_LE_OQ);
    const __m256d ch = _mm256_cmp_pd(C, H, _CMP_LE_OQ);
    return _mm256_and_pd(_mm256_and_pd(fh, fl), _mm256_and_pd(lc, ch));
}

static inline bool hlc1(double h, double l, double c) {
    // Single & on bools evaluates every test without short-circuit branches.
    return (h * 0.0 == 0.0) & (l * 0.0 == 0.0) & (l <= c) & (c <= h);
}

static inline __m256d ohlcv4(const double* o, const double* h, const double* l, const double* c,
                             const double* v, __m256d b) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d O = _mm256_loadu_pd(o), H = _mm256_loadu_pd(h), L = _mm256_loadu_pd(l);
    const __m256d C = _mm256_loadu_pd(c), V = _mm256_loadu_pd(v);
    const __m256d m0 = _mm256_and_pd(_mm256_cmp_pd(L, O, _CMP_LE_OQ), _mm256_cmp_pd(O, H, _CMP_LE_OQ));
    const __m256d m1 = _mm256_and_pd(_mm256_cmp_pd(L, C, _CMP_LE_OQ), _mm256_cmp_pd(C, H, _CMP_LE_OQ));
    // Volume must lie in [0, b]; -0.0 passes because it compares equal to zero.
    const __m256d m2 = _mm256_and_pd(_mm256_cmp_pd(zero, V, _CMP_LE_OQ), _mm256_cmp_pd(V, b, _CMP_LE_OQ));
    // Only low and high are held to the bound, since m0 and m1 keep open and close between them.
    // Finiteness follows from a finite bound; with an infinite one, infinities can pass.
    const __m256d m3 = _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, L), b, _CMP_LE_OQ),
                                     _mm256_cmp_pd(_mm256_andnot_pd(sign, H), b, _CMP_LE_OQ));
    return _mm256_and_pd(_mm256_and_pd(m0, m1), _mm256_and_pd(m2, m3));
}

static inline bool ohlcv1(double o, double h, double l, double c, double v, double b) {
    return (l <= o) & (o <= h) & (l <= c) & (c <= h) & (0.0 <= v) & (v <= b) &
           (__builtin_fabs(l) <= b) & (__builtin_fabs(h) <= b);
}

}  // namespace

bool hlc_valid_avx2(const double* h, const double* l, const double* c, std::size_t n) {
    __m256d acc = all_ones();
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        acc = _mm256_and_pd(acc, hlc4(h + i, l + i, c + i));
        acc = _mm256_and_pd(acc, hlc4(h + i + 4, l + i + 4, c + i + 4));
    }
    // The mask has one bit per lane, and a lane keeps its bit only if every bar that went through
    // it passed.
    bool ok = _mm256_movemask_pd(acc) == 0xF;
    for (; i < n; ++i) ok &= hlc1(h[i], l[i], c[i]);
    return ok;
}

bool ohlcv_within_avx2(const double* o, const double* h, const double* l, const double* c,
                       const double* v, std::size_t n, double bound) {
    const __m256d b = _mm256_set1_pd(bound);
    __m256d acc = all_ones();
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        acc = _mm256_and_pd(acc, ohlcv4(o + i, h + i, l + i, c + i, v + i, b));
        acc = _mm256_and_pd(acc, ohlcv4(o + i + 4, h + i + 4, l + i + 4, c + i + 4, v + i + 4, b));
    }
    bool ok = _mm256_movemask_pd(acc) == 0xF;
    // Up to seven bars remain, and they take the plain bound rather than the broadcast b.
    for (; i < n; ++i) ok &= ohlcv1(o[i], h[i], l[i], c[i], v[i], bound);
    return ok;
}

}  // namespace brenzo::core::fast
