// Bollinger bands kernel, 256-bit body (AVX2, no fused multiply-add).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Rows from which the result is streamed: 65536 rows of four doubles are 2 MiB.
constexpr std::size_t STREAM_FROM = std::size_t{1} << 16;

// Sums w[0 .. n) in a fixed order: eight lanes, then one group of four into a0, then the rest one
// by one (n = 14 goes as 8 + 4 + 2). Another order would round differently and change the last
// bits of the result.
double window_sum(const double* w, std::size_t n) {
    __m256d a0 = _mm256_set1_pd(-0.0), a1 = a0;
    std::size_t j = 0;
    for (; n - j >= 8; j += 8) {
        a0 = _mm256_add_pd(a0, _mm256_loadu_pd(w + j));
        a1 = _mm256_add_pd(a1, _mm256_loadu_pd(w + j + 4));
    }
    if (n - j >= 4) {
        a0 = _mm256_add_pd(a0, _mm256_loadu_pd(w + j));
        j += 4;
    }
    const __m256d c = _mm256_add_pd(a0, a1);
    const __m128d e = _mm_add_pd(_mm256_castpd256_pd128(c), _mm256_extractf128_pd(c, 1));
    double s = _mm_cvtsd_f64(_mm_add_sd(e, _mm_unpackhi_pd(e, e)));
    for (; j < n; ++j) s = s + w[j];
    return s;
}

// Adds the lanes as (c0 + c2) + (c1 + c3), the same order in which window_sum folds its lanes.
inline double hsum(__m256d c) {
    const __m128d e = _mm_add_pd(_mm256_castpd256_pd128(c), _mm256_extractf128_pd(c, 1));
    return _mm_cvtsd_f64(_mm_add_sd(e, _mm_unpackhi_pd(e, e)));
}

// Sums of e = w[j] - k and of e * e. With k near the mean both stay small, so the later s2 / n -
// (s1 / n)^2 loses little to cancellation: 100, 101, 102 about 101 give 0 and 2, where the raw
// squares would sum to 30605.
void centred_sums(const double* w, std::size_t n, double k, double& s1, double& s2) {
    const __m256d kv = _mm256_set1_pd(k);
    __m256d a = _mm256_setzero_pd(), b = _mm256_setzero_pd();
    std::size_t j = 0;
    for (; n - j >= 4; j += 4) {
        const __m256d e = _mm256_sub_pd(_mm256_loadu_pd(w + j), kv);
        a = _mm256_add_pd(a, e);
        b = _mm256_add_pd(b, _mm256_mul_pd(e, e));
    }
    double x1 = hsum(a), x2 = hsum(b);
    for (; j < n; ++j) {
        const double e = w[j] - k;
        x1 = x1 + e;
        x2 = x2 + e * e;
    }
    s1 = x1;
    s2 = x2;
}

// In-register prefix of four lanes; -0.0 enters the shifted lanes.
inline __m256d prefix4(__m256d d, __m256d nz) {
    // Two shifted additions make the running sum: (1, 2, 3, 4) becomes (1, 3, 5, 7), then (1, 3,
    // 6, 10).
    const __m256d s1 = _mm256_blend_pd(_mm256_permute4x64_pd(d, _MM_SHUFFLE(2, 1, 0, 0)), nz, 0x1);
    const __m256d t = _mm256_add_pd(d, s1);
    const __m256d s2 = _mm256_blend_pd(_mm256_permute4x64_pd(t, _MM_SHUFFLE(1, 0, 0, 0)), nz, 0x3);
    return _mm256_add_pd(t, s2);
}

inline __m256d splat3(__m256d v) { return _mm256_permute4x64_pd(v, _MM_SHUFFLE(3, 3, 3, 3)); }

inline double sqrt1(double v) { return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_set_sd(v), _mm_set_sd(v))); }

}  // namespace

// Works in laps of up to n rows that share one anchor k: a first pass puts the running sums of x -
// k and of its square in u, a second turns them into rows of upper, mean, lower, deviation. Needs
// 1 <= n <= len, 2n doubles in u and 4 * len in out; the n - 1 rows before the first full window
// are NaN.
void bollinger_avx2(const double* x, std::size_t len, std::size_t n, double multiplier, double* u, double* out) {
    const double nan = __builtin_nan("");
    for (std::size_t i = 0; i + 1 < n; ++i) out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = out[4 * i + 3] = nan;
    const double nf = static_cast<double>(n);
    const double r = 1.0 / nf;
    // Laps between sums taken afresh from the data, which limits how far rounding can build up.
    // For n = 20 that is every 16 laps, or 320 rows; below 16 each lap starts afresh.
    const std::size_t reseed = n < 16 ? 1 : 16;
    const __m256d rv = _mm256_set1_pd(r);
    const __m256d mv = _mm256_set1_pd(multiplier);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d nz = _mm256_set1_pd(-0.0);

    // A large, aligned result bypasses the caches: it is not read back soon.
    const bool stream = len >= STREAM_FROM && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0;

    double k = window_sum(x, n) / nf;
    double s1, s2;
    centred_sums(x, n, k, s1, s2);
    std::size_t first = n - 1;
    std::size_t laps = 0;
    for (;;) {
        u[0] = s1;
        u[n] = s2;
        // A lap holds at least one row, as first < len here, so count - i below cannot wrap at i =
        // 1.
        const std::size_t end = len < first + n ? len : first + n;
        const std::size_t count = end - first;
        const __m256d kv = _mm256_set1_pd(k);
        std::size_t i = 1;
        __m256d run1 = _mm256_set1_pd(s1), run2 = _mm256_set1_pd(s2);
        for (; count - i >= 4; i += 4) {
            const std::size_t j = first + i;
            const __m256d a = _mm256_sub_pd(_mm256_loadu_pd(x + j), kv);
            const __m256d b = _mm256_sub_pd(_mm256_loadu_pd(x + j - n), kv);
            // Entering minus leaving value, the change of the first sum; d2 is that of the second.
            // With k = 10, 12 entering and 9 leaving, a = 2 and b = -1, so both sums rise by 3.
            const __m256d d1 = _mm256_sub_pd(a, b);
            const __m256d d2 = _mm256_sub_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(b, b));
            const __m256d o1 = _mm256_add_pd(run1, prefix4(d1, nz));
            const __m256d o2 = _mm256_add_pd(run2, prefix4(d2, nz));
            _mm256_storeu_pd(u + i, o1);
            _mm256_storeu_pd(u + n + i, o2);
            // The last lane is the sum at the newest row, from which the next four continue.
            run1 = splat3(o1);
            run2 = splat3(o2);
        }
        for (; i < count; ++i) {
            const std::size_t j = first + i;
            const double a = x[j] - k;
            const double b = x[j - n] - k;
            u[i] = u[i - 1] + (a - b);
            u[n + i] = u[n + i - 1] + (a * a - b * b);
        }
        i = 0;
        for (; count - i >= 4; i += 4) {
            const __m256d m = _mm256_mul_pd(_mm256_loadu_pd(u + i), rv);
            // Rounding can push the variance of a flat window just below 0, whose root would be
            // NaN. Zero must stay the second operand: the maximum returns that one when the first
            // is NaN, matching the !(v > 0.0) test of the one-by-one loop.
            const __m256d v =
                _mm256_max_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(u + n + i), rv), _mm256_mul_pd(m, m)), zero);
            const __m256d s = _mm256_sqrt_pd(v);
            const __m256d mean = _mm256_add_pd(kv, m);
            const __m256d w = _mm256_mul_pd(mv, s);
            const __m256d up = _mm256_add_pd(mean, w);
            const __m256d lo = _mm256_sub_pd(mean, w);
            const __m256d t0 = _mm256_unpacklo_pd(up, mean);
            const __m256d t1 = _mm256_unpackhi_pd(up, mean);
            const __m256d t2 = _mm256_unpacklo_pd(lo, s);
            const __m256d t3 = _mm256_unpackhi_pd(lo, s);
            double* row = out + 4 * (first + i);
            // The 16-byte stores need only the 16-byte alignment tested above, and a row of 32
            // bytes keeps it. Leftover rows and the leading NaN rows use ordinary stores.
            if (stream) {
                // Rows 0 .. 3 are (lo t0, lo t2), (lo t1, lo t3), (hi t0, hi t2), (hi t1, hi t3).
                _mm_stream_pd(row, _mm256_castpd256_pd128(t0));
                _mm_stream_pd(row + 2, _mm256_castpd256_pd128(t2));
                _mm_stream_pd(row + 4, _mm256_castpd256_pd128(t1));
                _mm_stream_pd(row + 6, _mm256_castpd256_pd128(t3));
                _mm_stream_pd(row + 8, _mm256_extractf128_pd(t0, 1));
                _mm_stream_pd(row + 10, _mm256_extractf128_pd(t2, 1));
                _mm_stream_pd(row + 12, _mm256_extractf128_pd(t1, 1));
                _mm_stream_pd(row + 14, _mm256_extractf128_pd(t3, 1));
                continue;
            }
            // Pairs the 128-bit halves into whole rows: the low halves give rows 0 and 1, the high
            // halves rows 2 and 3.
            const __m256d r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
            const __m256d r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
            const __m256d r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
            const __m256d r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
            _mm256_storeu_pd(row, r0);
            _mm256_storeu_pd(row + 4, r1);
            _mm256_storeu_pd(row + 8, r2);
            _mm256_storeu_pd(row + 12, r3);
        }
        for (; i < count; ++i) {
            const double m = u[i] * r;
            double v = u[n + i] * r - m * m;
            if (!(v > 0.0)) v = 0.0;
            const double s = sqrt1(v);
            const double mean = k + m;
            const double w = multiplier * s;
            double* row = out + 4 * (first + i);
            row[0] = mean + w;
            row[1] = mean;
            row[2] = mean - w;
            row[3] = s;
        }
        if (first + n >= len) break;
        const std::size_t p = first + n;
        // Getting here means the lap was full, so u[n - 1] and u[2 * n - 1] hold the sums of the
        // window ending at p - 1. The window ending at p starts at p + 1 - n.
        if (++laps == reseed) {
            k = window_sum(x + (p + 1 - n), n) / nf;
            centred_sums(x + (p + 1 - n), n, k, s1, s2);
            laps = 0;
        } else {
            const double a = x[p] - k;
            const double b = x[p - n] - k;
            const double v1 = (a - b) + u[n - 1];
            const double t2 = (a * a - b * b) + u[2 * n - 1];
            // Moves the anchor to the new window's mean without reading the window. For offsets 1,
            // 3, 2, 2 about k = 10, v1 = 8 and t2 = 18, so k2 = 12, w = -2, s1 = 0 and s2 = -2 *
            // (-8 + 16) + 18 = 2.
            const double k2 = v1 / nf + k;
            const double w = k - k2;
            // Not simply set to 0: k2 is rounded, and s1 keeps what that rounding leaves.
            s1 = w * nf + v1;
            s2 = w * (nf * w + 2.0 * v1) + t2;
            k = k2;
        }
        first = p;
    }
    // Streamed stores are weakly ordered; the fence puts them before any later store that tells
    // another thread the result is ready.
    if (stream) _mm_sfence();
}

// Turns sums already made into rows, each row with its own anchor k[i]. It divides by n where
// bollinger_avx2 multiplies by 1 / n, so the last bits of the two can differ. With fence false,
// the caller must fence before another thread reads streamed rows.
void bollinger_rows_avx2(const double* s1, const double* s2, const double* k, std::size_t m, double n,
                         double multiplier, double* out, bool stream, bool fence) {
    // A streaming store to an address off a 16-byte boundary faults, so such an out gets ordinary
    // stores and no fence.
    stream = stream && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0;
    const __m256d nv = _mm256_set1_pd(n);
    const __m256d mv = _mm256_set1_pd(multiplier);
    const __m256d zero = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; m - i >= 4; i += 4) {
        const __m256d m1 = _mm256_div_pd(_mm256_loadu_pd(s1 + i), nv);
        const __m256d mean = _mm256_add_pd(_mm256_loadu_pd(k + i), m1);
        const __m256d v =
            _mm256_max_pd(_mm256_sub_pd(_mm256_div_pd(_mm256_loadu_pd(s2 + i), nv), _mm256_mul_pd(m1, m1)), zero);
        const __m256d sd = _mm256_sqrt_pd(v);
        const __m256d w = _mm256_mul_pd(mv, sd);
        const __m256d up = _mm256_add_pd(mean, w);
        const __m256d lo = _mm256_sub_pd(mean, w);
        const __m256d u0 = _mm256_unpacklo_pd(up, mean);
        const __m256d u1 = _mm256_unpackhi_pd(up, mean);
        const __m256d l0 = _mm256_unpacklo_pd(lo, sd);
        const __m256d l1 = _mm256_unpackhi_pd(lo, sd);
        double* row = out + 4 * i;
        if (stream) {
            _mm_stream_pd(row, _mm256_castpd256_pd128(u0));
            _mm_stream_pd(row + 2, _mm256_castpd256_pd128(l0));
            _mm_stream_pd(row + 4, _mm256_castpd256_pd128(u1));
            _mm_stream_pd(row + 6, _mm256_castpd256_pd128(l1));
            _mm_stream_pd(row + 8, _mm256_extractf128_pd(u0, 1));
            _mm_stream_pd(row + 10, _mm256_extractf128_pd(l0, 1));
            _mm_stream_pd(row + 12, _mm256_extractf128_pd(u1, 1));
            _mm_stream_pd(row + 14, _mm256_extractf128_pd(l1, 1));
        } else {
            _mm256_storeu_pd(row, _mm256_permute2f128_pd(u0, l0, 0x20));
            _mm256_storeu_pd(row + 4, _mm256_permute2f128_pd(u1, l1, 0x20));
            _mm256_storeu_pd(row + 8, _mm256_permute2f128_pd(u0, l0, 0x31));
            _mm256_storeu_pd(row + 12, _mm256_permute2f128_pd(u1, l1, 0x31));
        }
    }
    for (; i < m; ++i) {
        const double m1 = s1[i] / n;
        const double mean = k[i] + m1;
        double v = s2[i] / n - m1 * m1;
        // Written as a negation so that NaN also becomes 0, as in the vector loop.
        if (!(v > 0.0)) v = 0.0;
        const double sd = sqrt1(v);
        const double w = multiplier * sd;
        double* row = out + 4 * i;
        row[0] = mean + w;
        row[1] = mean;
        row[2] = mean - w;
        row[3] = sd;
    }
    if (stream && fence) _mm_sfence();
}

}  // namespace brenzo::core::fast
