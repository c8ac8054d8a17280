// OHLCV column validator, 512-bit body: one vector per column for each block
// of 8 bars, the rest bar by bar; AND over every bar, no early exit.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// A NaN in any column fails, since its comparisons are false. Open and close need no magnitude
// test of their own: they lie between low and high, which are both tested against the bound.
static inline bool ohlcv1(double o, double h, double l, double c, double v, double b) {
    return (l <= o) & (o <= h) & (l <= c) & (c <= h) & (0.0 <= v) & (v <= b) &
           (__builtin_fabs(l) <= b) & (__builtin_fabs(h) <= b);
}

}  // namespace

bool ohlcv_within_avx512(const double* o, const double* h, const double* l, const double* c,
                         const double* v, std::size_t n, double bound) {
    const __m512d b = _mm512_set1_pd(bound);
    const __m512d zero = _mm512_setzero_pd();
    // One bit per bar of a block, all set at the start, so n = 0 answers true.
    __mmask8 acc = 0xFF;
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        const __m512d O = _mm512_loadu_pd(o + i), H = _mm512_loadu_pd(h + i), L = _mm512_loadu_pd(l + i);
        const __m512d C = _mm512_loadu_pd(c + i), V = _mm512_loadu_pd(v + i);
        __mmask8 m = _mm512_cmp_pd_mask(L, O, _CMP_LE_OQ);
        // The masked compare keeps a bit only if it was already set and this test holds too, so m
        // ends as the AND of all eight tests. If bar 2 alone has its open above its high, m
        // becomes 0xFB and acc can never return to 0xFF.
        m = _mm512_mask_cmp_pd_mask(m, O, H, _CMP_LE_OQ);
        m = _mm512_mask_cmp_pd_mask(m, L, C, _CMP_LE_OQ);
        m = _mm512_mask_cmp_pd_mask(m, C, H, _CMP_LE_OQ);
        m = _mm512_mask_cmp_pd_mask(m, zero, V, _CMP_LE_OQ);
        m = _mm512_mask_cmp_pd_mask(m, V, b, _CMP_LE_OQ);
        m = _mm512_mask_cmp_pd_mask(m, _mm512_abs_pd(L), b, _CMP_LE_OQ);
        m = _mm512_mask_cmp_pd_mask(m, _mm512_abs_pd(H), b, _CMP_LE_OQ);
        acc = static_cast<__mmask8>(acc & m);
    }
    bool ok = acc == 0xFF;
    for (; i < n; ++i) ok &= ohlcv1(o[i], h[i], l[i], c[i], v[i], bound);
    return ok;
}

}  // namespace brenzo::core::fast
