// RSI loops for the FMA instruction set: the exact Wilder loop with the FMA
// instruction, and the blockwise recurrence on four-lane vectors (the same
// arithmetic as the portable body).
#include <immintrin.h>

#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Splits each change between neighbouring inputs into a gain and a loss, smooths the two
// separately and writes 100 * gain / (gain + loss). rsi_wilder_fma_avx2 does this element by
// element and carries the previous input in prev. rsi_blocks_avx2 fills buffers of up to BLOCK
// gains and losses, runs wilder_block over each and then combines the averages. Both read averages
// that already cover the elements before start, and write the updated ones back through the same
// pointers.
constexpr std::size_t BLOCK = 512;

inline double fused(double a, double b, double c) {
    return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}

// (-0.0, v0, v1, v2) and (-0.0, -0.0, v0, v1).
inline __m256d shift1(__m256d v, __m256d nz) {
    // 0x90 picks lanes 0, 0, 1, 2, and the blend then replaces lane 0. In shift2, 0x40 picks 0, 0,
    // 0, 1 and two lanes are replaced.
    return _mm256_blend_pd(_mm256_permute4x64_pd(v, 0x90), nz, 0x1);
}
inline __m256d shift2(__m256d v, __m256d nz) {
    return _mm256_blend_pd(_mm256_permute4x64_pd(v, 0x40), nz, 0x3);
}
inline __m256d lane3(__m256d v) { return _mm256_permute4x64_pd(v, 0xFF); }

// Computes a[i] = k * t[i] + r * a[i - 1], with carry standing in for a[-1], and returns the last
// average. pw must hold r^1 to r^8 in order; len == 0 returns carry unchanged.
double wilder_block(const double* t, std::size_t len, double r, double k, const double* pw, double* a,
                    double carry) {
    const __m256d rv = _mm256_set1_pd(r);
    const __m256d r2v = _mm256_set1_pd(pw[1]);
    const __m256d r8v = _mm256_set1_pd(pw[7]);
    const __m256d kv = _mm256_set1_pd(k);
    const __m256d nz = _mm256_set1_pd(-0.0);
    const __m256d lo_pw = _mm256_loadu_pd(pw);
    const __m256d hi_pw = _mm256_loadu_pd(pw + 4);
    __m256d cv = _mm256_set1_pd(carry);
    std::size_t i = 0;
    for (; len - i >= 8; i += 8) {
        __m256d lo = _mm256_mul_pd(kv, _mm256_loadu_pd(t + i));
        __m256d hi = _mm256_mul_pd(kv, _mm256_loadu_pd(t + i + 4));
        lo = _mm256_add_pd(lo, _mm256_mul_pd(rv, shift1(lo, nz)));
        hi = _mm256_add_pd(hi, _mm256_mul_pd(rv, shift1(hi, nz)));
        lo = _mm256_add_pd(lo, _mm256_mul_pd(r2v, shift2(lo, nz)));
        hi = _mm256_add_pd(hi, _mm256_mul_pd(r2v, shift2(hi, nz)));
        // lo is fully scanned by now, so its lane 3 sums up the four earlier inputs for the upper
        // half.
        hi = _mm256_add_pd(hi, _mm256_mul_pd(lo_pw, lane3(lo)));
        _mm256_storeu_pd(a + i, _mm256_add_pd(_mm256_mul_pd(lo_pw, cv), lo));
        _mm256_storeu_pd(a + i + 4, _mm256_add_pd(_mm256_mul_pd(hi_pw, cv), hi));
        cv = _mm256_add_pd(lane3(hi), _mm256_mul_pd(r8v, cv));
    }
    carry = _mm256_cvtsd_f64(cv);
    for (; i < len; ++i) {
        carry = (k * t[i]) + (r * carry);
        a[i] = carry;
    }
    return carry;
}

}  // namespace

void rsi_wilder_fma_avx2(const double* x, std::size_t start, std::size_t n, double pm1, double inv,
                         double* prev, double* avg_gain, double* avg_loss, double* out) {
    double p = *prev, ag = *avg_gain, al = *avg_loss;
    for (std::size_t i = start; i < n; ++i) {
        const double diff = x[i] - p;
        // A NaN difference fails both comparisons and counts as neither gain nor loss.
        const double gain = diff > 0.0 ? diff : 0.0;
        const double loss = diff < 0.0 ? -diff : 0.0;
        p = x[i];
        // With both averages 2, pm1 = 1, inv = 0.5 and a rise of 4, ag becomes 3, al becomes 1 and
        // the output is 300 / 4 = 75.
        ag = fused(ag, pm1, gain) * inv;
        al = fused(al, pm1, loss) * inv;
        const double total = ag + al;
        // With no gain and no loss the quotient would be 0 / 0; the midpoint 50 is written
        // instead.
        out[i] = total == 0.0 ? 50.0 : (ag * 100.0) / total;
    }
    *prev = p;
    *avg_gain = ag;
    *avg_loss = al;
}

void rsi_blocks_avx2(const double* x, std::size_t start, std::size_t n, double r, double k,
                     double* avg_gain, double* avg_loss, double* out) {
    double gains[BLOCK] = {}, losses[BLOCK] = {}, ag[BLOCK] = {}, al[BLOCK] = {};
    double pw[8];
    pw[0] = r;
    pw[1] = r * r;
    pw[2] = r * pw[1];
    pw[3] = pw[1] * pw[1];
    // Writes only pw[4] to pw[7], so the factor pw[3] stays r^4 throughout.
    for (int j = 0; j < 4; ++j) pw[4 + j] = pw[j] * pw[3];
    const __m256d zero = _mm256_setzero_pd();
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d fifty = _mm256_set1_pd(50.0);
    const __m256d hundred = _mm256_set1_pd(100.0);
    double g = *avg_gain, l = *avg_loss;
    for (std::size_t b = start; b < n; b += BLOCK) {
        const std::size_t len = n - b < BLOCK ? n - b : BLOCK;
        std::size_t j = 0;
        for (; j + 4 <= len; j += 4) {
            // Reads one element before the block, so start must be at least 1. Taking it from x
            // means no previous value has to be carried between blocks.
            const __m256d d = _mm256_sub_pd(_mm256_loadu_pd(x + b + j), _mm256_loadu_pd(x + b + j - 1));
            // A false comparison is an all-zero mask, so the AND yields +0.0, matching the scalar
            // branch below, for NaN as well.
            _mm256_storeu_pd(gains + j, _mm256_and_pd(_mm256_cmp_pd(d, zero, _CMP_GT_OQ), d));
            _mm256_storeu_pd(losses + j,
                             _mm256_and_pd(_mm256_cmp_pd(d, zero, _CMP_LT_OQ), _mm256_xor_pd(d, sign)));
        }
        for (; j < len; ++j) {
            const double d = x[b + j] - x[b + j - 1];
            gains[j] = d > 0.0 ? d : 0.0;
            losses[j] = d < 0.0 ? -d : 0.0;
        }
        // The averages carry over from block to block, so the blocks must run in order.
        g = wilder_block(gains, len, r, k, pw, ag, g);
        l = wilder_block(losses, len, r, k, pw, al, l);
        for (j = 0; j + 4 <= len; j += 4) {
            const __m256d a = _mm256_loadu_pd(ag + j);
            const __m256d total = _mm256_add_pd(a, _mm256_loadu_pd(al + j));
            const __m256d v = _mm256_div_pd(_mm256_mul_pd(a, hundred), total);
            const __m256d flat = _mm256_cmp_pd(total, zero, _CMP_EQ_OQ);
            // The division runs in every lane; lanes whose total is zero hold NaN and are replaced
            // by 50 here.
            _mm256_storeu_pd(out + b + j, _mm256_blendv_pd(v, fifty, flat));
        }
        for (; j < len; ++j) {
            const double total = ag[j] + al[j];
            out[b + j] = total == 0.0 ? 50.0 : (ag[j] * 100.0) / total;
        }
    }
    *avg_gain = g;
    *avg_loss = l;
}

}  // namespace brenzo::core::fast
