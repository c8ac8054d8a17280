// MACD bodies for AVX2 and FMA. The exact path runs the fast and slow
// averages as the two lanes of one fused multiply-add; the look-ahead forms
// four consecutive prefixes per 256-bit vector (no fused multiply-add there).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Turns an input column into rows of three values: macd, signal and their difference. warm_up
// seeds the fast, slow and signal averages from plain means, fills the incomplete rows with NaN,
// writes the first complete one and returns the three states in a Line. From there macd_exact_avx2
// goes on element by element, while macd_lookahead_avx2 takes blocks of up to 512, first computing
// a block's macd values and then its signal values. Both leave the final states in end[0..2].
struct Line {
    double fast, slow, signal;
};

inline double lane1(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

// Two-lane step of the fast and slow averages: fma(alpha, x, d * value).
inline __m128d pair_step(__m128d alpha, __m128d d, __m128d v, double x) {
    return _mm_fmadd_pd(alpha, _mm_set1_pd(x), _mm_mul_pd(d, v));
}

// Needs 1 <= f <= s, g >= 1 and at least s + g - 1 inputs; none of this is checked here. With s =
// 26 and g = 9, w is 34: rows 0 to 32 become NaN and row 33 is the first complete one.
Line warm_up(const double* x, std::size_t f, std::size_t s, std::size_t g, const double* c, double* out) {
    const std::size_t w = s + g - 1;
    const double nan = __builtin_nan("");
    for (std::size_t i = 0; i + 1 < w; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = nan;
    // Adding to -0.0 leaves any first term unchanged, even -0.0, which a start of +0.0 would turn
    // into +0.0.
    double sum = -0.0;
    for (std::size_t i = 0; i < f; ++i) sum = sum + x[i];
    double fast = sum / static_cast<double>(f);
    // The fast mean covers only the first f inputs, so it is stepped on to index s - 1, where the
    // slow mean also ends.
    for (std::size_t i = f; i < s; ++i) fast = __builtin_fma(c[0], x[i], c[1] * fast);
    sum = -0.0;
    for (std::size_t i = 0; i < s; ++i) sum = sum + x[i];
    const double slow = sum / static_cast<double>(s);
    // This is already the first macd value; the loop adds g - 1 more, which makes the division by
    // g a true mean.
    double acc = fast - slow;
    const __m128d alpha = _mm_setr_pd(c[0], c[2]);
    const __m128d d = _mm_setr_pd(c[1], c[3]);
    __m128d v = _mm_setr_pd(fast, slow);
    for (std::size_t i = s; i < w; ++i) {
        v = pair_step(alpha, d, v, x[i]);
        acc = acc + (_mm_cvtsd_f64(v) - lane1(v));
    }
    const double macd = _mm_cvtsd_f64(v) - lane1(v);
    const double signal = acc / static_cast<double>(g);
    double* row = out + 3 * (w - 1);
    row[0] = macd;
    row[1] = signal;
    row[2] = macd - signal;
    return {_mm_cvtsd_f64(v), lane1(v), signal};
}

// Four-lane prefix scan: P = P + (P up one lane) * d, then P + (P up two
// lanes) * d^2, -0.0 entering the shifted lanes.
inline __m256d scan4(__m256d a, __m256d d1, __m256d d2, __m256d nz) {
    const __m256d s1 = _mm256_blend_pd(_mm256_permute4x64_pd(a, _MM_SHUFFLE(2, 1, 0, 0)), nz, 0x1);
    // For a = (1, 1, 1, 1) and d = 0.5, p is (1, 1.5, 1.5, 1.5) and the result is (1, 1.5, 1.75,
    // 1.875).
    const __m256d p = _mm256_add_pd(a, _mm256_mul_pd(s1, d1));
    const __m256d s2 = _mm256_blend_pd(_mm256_permute4x64_pd(p, _MM_SHUFFLE(1, 0, 0, 0)), nz, 0x3);
    return _mm256_add_pd(p, _mm256_mul_pd(s2, d2));
}

inline __m256d splat3(__m256d v) { return _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 3, 3)); }

// Look-ahead constants of one average.
struct Decay {
    // pw1 holds d^1 to d^4 and pw2 d^5 to d^8, the weights of the old state in the eight outputs.
    // The scalars a and d below serve the loops over leftovers.
    __m256d alpha, d1, d2, pw1, pw2, d8;
    double a, d;
};

Decay decay(double a, double d) {
    const double d2 = d * d;
    const double d3 = d * d2;
    const double d4 = d2 * d2;
    return {_mm256_set1_pd(a),
            _mm256_set1_pd(d),
            _mm256_set1_pd(d2),
            _mm256_setr_pd(d, d2, d3, d4),
            _mm256_setr_pd(d * d4, d2 * d4, d3 * d4, d4 * d4),
            _mm256_set1_pd(d4 * d4),
            a,
            d};
}

// Eight steps from x[0..7]; y is carried broadcast in every lane.
inline void group8(const double* x, const Decay& k, __m256d& y, __m256d& lo, __m256d& hi) {
    const __m256d nz = _mm256_set1_pd(-0.0);
    const __m256d p = scan4(_mm256_mul_pd(k.alpha, _mm256_loadu_pd(x)), k.d1, k.d2, nz);
    __m256d q = scan4(_mm256_mul_pd(k.alpha, _mm256_loadu_pd(x + 4)), k.d1, k.d2, nz);
    // Brings the first four inputs into the upper half through their last prefix.
    q = _mm256_add_pd(q, _mm256_mul_pd(splat3(p), k.pw1));
    lo = _mm256_add_pd(_mm256_mul_pd(y, k.pw1), p);
    hi = _mm256_add_pd(q, _mm256_mul_pd(k.pw2, y));
    // Overwrites the carried state, so lo and hi have to be formed first.
    y = _mm256_add_pd(splat3(q), _mm256_mul_pd(k.d8, y));
}

}  // namespace

void macd_exact_avx2(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                     const double* c, double* out, double* end) {
    const Line l = warm_up(x, f, s, g, c, out);
    const __m128d alpha = _mm_setr_pd(c[0], c[2]);
    const __m128d d = _mm_setr_pd(c[1], c[3]);
    __m128d v = _mm_setr_pd(l.fast, l.slow);
    double signal = l.signal;
    // warm_up has consumed the inputs up to index s + g - 2, so this is the next one. If n ends
    // there, the loop is skipped and end receives the warm-up states.
    for (std::size_t i = s + g - 1; i < n; ++i) {
        v = pair_step(alpha, d, v, x[i]);
        const double macd = _mm_cvtsd_f64(v) - lane1(v);
        // c[5] * signal is rounded first; the product with macd is then fused into the sum, as in
        // pair_step.
        signal = __builtin_fma(c[4], macd, c[5] * signal);
        out[3 * i] = macd;
        out[3 * i + 1] = signal;
        out[3 * i + 2] = macd - signal;
    }
    end[0] = _mm_cvtsd_f64(v);
    end[1] = lane1(v);
    end[2] = signal;
}

void macd_lookahead_avx2(const double* x, std::size_t n, std::size_t f, std::size_t s, std::size_t g,
                         const double* c, double* out, double* end) {
    const Line l = warm_up(x, f, s, g, c, out);
    constexpr std::size_t BLOCK = 512;
    // The aligned stores below need this 32-byte alignment; k moves in steps of eight, so both
    // halves stay on a boundary.
    alignas(32) double macd_buf[BLOCK] = {};
    const Decay kf = decay(c[0], c[1]), ks = decay(c[2], c[3]), kg = decay(c[4], c[5]);
    __m256d yf = _mm256_set1_pd(l.fast), ys = _mm256_set1_pd(l.slow), yg = _mm256_set1_pd(l.signal);
    for (std::size_t b = s + g - 1; b < n; b += BLOCK) {
        const std::size_t len = n - b < BLOCK ? n - b : BLOCK;
        const double* xb = x + b;
        std::size_t k = 0;
        for (; len - k >= 8; k += 8) {
            __m256d flo, fhi, slo, shi;
            group8(xb + k, kf, yf, flo, fhi);
            group8(xb + k, ks, ys, slo, shi);
            _mm256_store_pd(macd_buf + k, _mm256_sub_pd(flo, slo));
            _mm256_store_pd(macd_buf + k + 4, _mm256_sub_pd(fhi, shi));
        }
        // BLOCK is a multiple of eight, so only the last block can leave a remainder. The states
        // are broadcast again afterwards because end is read from the vectors.
        if (k < len) {
            double vf = _mm256_cvtsd_f64(yf), vs = _mm256_cvtsd_f64(ys);
            for (; k < len; ++k) {
                vf = kf.d * vf + kf.a * xb[k];
                vs = ks.d * vs + ks.a * xb[k];
                macd_buf[k] = vf - vs;
            }
            yf = _mm256_set1_pd(vf);
            ys = _mm256_set1_pd(vs);
        }
        // Signal values, each group's rows written as soon as it is known so
        // the stores spread over the computation.
        double* row = out + 3 * b;
        // Second pass over the same block: macd_buf is now complete up to len, while yg still
        // stands at the end of the previous block.
        k = 0;
        for (; len - k >= 8; k += 8) {
            __m256d lo, hi;
            group8(macd_buf + k, kg, yg, lo, hi);
            // Rows interleave three values, so the signal lanes are spilled here and written out
            // one by one.
            alignas(32) double sg[8];
            _mm256_store_pd(sg, lo);
            _mm256_store_pd(sg + 4, hi);
            double* r = row + 3 * k;
            for (std::size_t j = 0; j < 8; ++j) {
                const double m = macd_buf[k + j];
                r[3 * j] = m;
                r[3 * j + 1] = sg[j];
                r[3 * j + 2] = m - sg[j];
            }
        }
        if (k < len) {
            double vg = _mm256_cvtsd_f64(yg);
            for (; k < len; ++k) {
                vg = kg.d * vg + kg.a * macd_buf[k];
                const double m = macd_buf[k];
                row[3 * k] = m;
                row[3 * k + 1] = vg;
                row[3 * k + 2] = m - vg;
            }
            yg = _mm256_set1_pd(vg);
        }
    }
    end[0] = _mm256_cvtsd_f64(yf);
    end[1] = _mm256_cvtsd_f64(ys);
    end[2] = _mm256_cvtsd_f64(yg);
}

}  // namespace brenzo::core::fast
