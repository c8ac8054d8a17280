// RSI Wilder recurrences in blocks, portable body: each group of eight runs on
// two-lane vectors, lane 0 the first half and lane 1 the second half.
#include <immintrin.h>

#include <cstddef>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Splits each price change into a gain and a loss, smooths both with wilder_block and writes 100 *
// gain / (gain + loss), working through blocks of up to 512 rows. The two averages are read from
// avg_gain and avg_loss at the start and stored back at the end, so a later call can continue the
// series. The first change reads x[start - 1], so start must be at least 1.
constexpr std::size_t BLOCK = 512;

// a_j = r * a_{j-1} + t_j over t[0 .. len), starting from `carry`.
double wilder_block(const double* t, std::size_t len, double r, double k, const double* pw, double* a,
                    double carry) {
    const __m128d rv = _mm_set1_pd(r);
    const __m128d r2v = _mm_set1_pd(pw[1]);
    const __m128d r8v = _mm_set1_pd(pw[7]);
    const __m128d kv = _mm_set1_pd(k);
    __m128d pow_j[4], fix_j[4];
    for (int j = 0; j < 4; ++j) {
        // Lane 0 holds r^(j+1) and lane 1 r^(j+5), the weights of the incoming carry for rows j
        // and j + 4 of a group.
        pow_j[j] = _mm_setr_pd(pw[j], pw[j + 4]);
        fix_j[j] = _mm_setr_pd(0.0, pw[j]);
    }
    __m128d cv = _mm_set1_pd(carry);
    std::size_t i = 0;
    for (; len - i >= 8; i += 8) {
        __m128d v[4];
        // The inputs are scaled by k here, so the recurrence that runs is a_j = r * a_{j-1} + k *
        // t_j.
        for (int j = 0; j < 4; ++j) v[j] = _mm_mul_pd(kv, _mm_setr_pd(t[i + j], t[i + 4 + j]));
        // Two doubling steps within each half.
        const __m128d p1 = _mm_add_pd(v[1], _mm_mul_pd(rv, v[0]));
        const __m128d p2 = _mm_add_pd(v[2], _mm_mul_pd(rv, v[1]));
        const __m128d p3 = _mm_add_pd(v[3], _mm_mul_pd(rv, v[2]));
        __m128d q[4] = {v[0], p1, _mm_add_pd(p2, _mm_mul_pd(r2v, v[0])), _mm_add_pd(p3, _mm_mul_pd(r2v, p1))};
        // The second half takes the first half's last prefix.
        const __m128d last = _mm_unpacklo_pd(q[3], q[3]);
        for (int j = 0; j < 4; ++j) {
            const __m128d add = _mm_mul_pd(fix_j[j], last);
            // Lane 0 takes -0.0, which changes nothing, and its product with the zero in fix_j is
            // dropped. Lane 1 gains r^(j+1) times the first half's last prefix.
            q[j] = _mm_add_pd(q[j], _mm_unpackhi_pd(_mm_set1_pd(-0.0), add));
        }
        for (int j = 0; j < 4; ++j) {
            const __m128d aj = _mm_add_pd(_mm_mul_pd(pow_j[j], cv), q[j]);
            _mm_storel_pd(a + i + j, aj);
            _mm_storeh_pd(a + i + 4 + j, aj);
        }
        cv = _mm_add_pd(_mm_unpackhi_pd(q[3], q[3]), _mm_mul_pd(r8v, cv));
    }
    carry = _mm_cvtsd_f64(cv);
    for (; i < len; ++i) {
        carry = (k * t[i]) + (r * carry);
        a[i] = carry;
    }
    return carry;
}

}  // namespace

void rsi_blocks_portable(const double* x, std::size_t start, std::size_t n, double r, double k,
                         double* avg_gain, double* avg_loss, double* out) {
    double gains[BLOCK] = {}, losses[BLOCK] = {}, ag[BLOCK] = {}, al[BLOCK] = {};
    double pw[8];
    pw[0] = r;
    pw[1] = r * r;
    pw[2] = r * pw[1];
    pw[3] = pw[1] * pw[1];
    for (int j = 0; j < 4; ++j) pw[4 + j] = pw[j] * pw[3];
    const __m128d zero = _mm_setzero_pd();
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d fifty = _mm_set1_pd(50.0);
    const __m128d hundred = _mm_set1_pd(100.0);
    double g = *avg_gain, l = *avg_loss;
    for (std::size_t b = start; b < n; b += BLOCK) {
        const std::size_t len = n - b < BLOCK ? n - b : BLOCK;
        std::size_t j = 0;
        for (; j + 2 <= len; j += 2) {
            const __m128d d = _mm_sub_pd(_mm_loadu_pd(x + b + j), _mm_loadu_pd(x + b + j - 1));
            // Both compares are false for a zero or NaN change, so it counts as neither gain nor
            // loss. A change of -2 gives gain 0 and loss 2.
            _mm_storeu_pd(gains + j, _mm_and_pd(_mm_cmpgt_pd(d, zero), d));
            _mm_storeu_pd(losses + j, _mm_and_pd(_mm_cmplt_pd(d, zero), _mm_xor_pd(d, sign)));
        }
        for (; j < len; ++j) {
            const double d = x[b + j] - x[b + j - 1];
            gains[j] = d > 0.0 ? d : 0.0;
            losses[j] = d < 0.0 ? -d : 0.0;
        }
        // Both series share the powers in pw but keep separate carries, which link one block to
        // the next.
        g = wilder_block(gains, len, r, k, pw, ag, g);
        l = wilder_block(losses, len, r, k, pw, al, l);
        for (j = 0; j + 2 <= len; j += 2) {
            const __m128d a = _mm_loadu_pd(ag + j);
            const __m128d total = _mm_add_pd(a, _mm_loadu_pd(al + j));
            const __m128d v = _mm_div_pd(_mm_mul_pd(a, hundred), total);
            const __m128d flat = _mm_cmpeq_pd(total, zero);
            // When both averages are zero the division gives NaN; the mask drops it and puts 50 in
            // its place. Averages of 1 and 3 give 25.
            _mm_storeu_pd(out + b + j, _mm_or_pd(_mm_and_pd(flat, fifty), _mm_andnot_pd(flat, v)));
        }
        for (; j < len; ++j) {
            const double total = ag[j] + al[j];
            // Multiplies before dividing, as the paired loop does, so an odd last row is rounded
            // the same way.
            out[b + j] = total == 0.0 ? 50.0 : (ag[j] * 100.0) / total;
        }
    }
    *avg_gain = g;
    *avg_loss = l;
}

}  // namespace brenzo::core::fast
