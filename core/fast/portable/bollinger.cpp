// Bollinger bands kernel, portable body: two-lane SSE2 vectors (the x86-64
// baseline), no fused multiply-add.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

// Writes rows of four doubles (upper band, mean, lower band, standard deviation) for a sliding
// window of n values, with NaN in the first n - 1 rows. bollinger_portable goes in laps of up to n
// positions: it builds running sums of v - k and (v - k)^2 in u, then turns them into rows.
// Between laps it moves the centre k to the new window mean or sums the window afresh. It needs 1
// <= n <= len and room for 2 * n doubles in u. bollinger_rows_portable does only the read-out,
// from sums and centres its caller supplies.
constexpr std::size_t STREAM_FROM = std::size_t{1} << 16;

// Keeps four partial sums, one for each index modulo 4, and folds them before adding the tail.
// This order of additions fixes the rounding, so changing the unrolling can change the last bits.
// Starting from -0.0 keeps the sign of a sum of negative zeros.
double window_sum(const double* w, std::size_t n) {
    __m128d a0 = _mm_set1_pd(-0.0), a1 = a0;
    std::size_t j = 0;
    for (; n - j >= 4; j += 4) {
        a0 = _mm_add_pd(a0, _mm_loadu_pd(w + j));
        a1 = _mm_add_pd(a1, _mm_loadu_pd(w + j + 2));
    }
    const __m128d e = _mm_add_pd(a0, a1);
    double s = _mm_cvtsd_f64(_mm_add_sd(e, _mm_unpackhi_pd(e, e)));
    for (; j < n; ++j) s = s + w[j];
    return s;
}

// S1 = sum (v - k), S2 = sum (v - k)^2 over w[0 .. n).
void centred_sums(const double* w, std::size_t n, double k, double& s1, double& s2) {
    // A k close to the window mean keeps both sums small, so the later S2 / n - (S1 / n)^2 loses
    // few digits. For 1001, 1002, 1003 and k = 1002 the sums are 0 and 2, giving a variance of
    // 2/3.
    const __m128d kv = _mm_set1_pd(k);
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    std::size_t j = 0;
    for (; n - j >= 2; j += 2) {
        const __m128d e = _mm_sub_pd(_mm_loadu_pd(w + j), kv);
        a = _mm_add_pd(a, e);
        b = _mm_add_pd(b, _mm_mul_pd(e, e));
    }
    double x1 = _mm_cvtsd_f64(_mm_add_sd(a, _mm_unpackhi_pd(a, a)));
    double x2 = _mm_cvtsd_f64(_mm_add_sd(b, _mm_unpackhi_pd(b, b)));
    for (; j < n; ++j) {
        const double e = w[j] - k;
        x1 = x1 + e;
        x2 = x2 + e * e;
    }
    s1 = x1;
    s2 = x2;
}

// Rounds just as _mm_sqrt_pd does, so a single last row matches what the paired loop would give.
inline double sqrt1(double v) { return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_set_sd(v), _mm_set_sd(v))); }

}  // namespace

void bollinger_portable(const double* x, std::size_t len, std::size_t n, double multiplier, double* u,
                        double* out) {
    const double nan = __builtin_nan("");
    for (std::size_t i = 0; i + 1 < n; ++i) out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = out[4 * i + 3] = nan;
    const double nf = static_cast<double>(n);
    const double r = 1.0 / nf;
    // Updating the sums piles up rounding error, so they are rebuilt from the data each lap for n
    // below 16, otherwise every 16th lap. A rebuild costs about n steps, spread over n or 16 * n
    // positions.
    const std::size_t reseed = n < 16 ? 1 : 16;
    const __m128d rv = _mm_set1_pd(r);
    const __m128d mv = _mm_set1_pd(multiplier);
    const __m128d zero = _mm_setzero_pd();
    const __m128d nz = _mm_set1_pd(-0.0);

    // A large, aligned result bypasses the caches: it is not read back soon.
    const bool stream = len >= STREAM_FROM && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0;

    double k = window_sum(x, n) / nf;
    double s1, s2;
    centred_sums(x, n, k, s1, s2);
    std::size_t first = n - 1;
    std::size_t laps = 0;
    for (;;) {
        // u[0 .. n) holds S1 and u[n .. 2n) holds S2 for the lap's positions; slot 0 of each half
        // is the window ending at first.
        u[0] = s1;
        u[n] = s2;
        // With n = 20 and len = 50 the laps cover positions 19 to 38 and 39 to 49.
        const std::size_t end = len < first + n ? len : first + n;
        const std::size_t count = end - first;  // positions of this lap
        const __m128d kv = _mm_set1_pd(k);
        // Prefix sums of the per-position differences, two positions a step.
        std::size_t i = 1;
        __m128d run1 = _mm_set1_pd(s1), run2 = _mm_set1_pd(s2);
        for (; count - i >= 2; i += 2) {
            const std::size_t j = first + i;
            const __m128d a = _mm_sub_pd(_mm_loadu_pd(x + j), kv);
            const __m128d b = _mm_sub_pd(_mm_loadu_pd(x + j - n), kv);
            // Each step adds the entering value and takes out the one leaving n positions earlier,
            // both measured from the same k. That is why k may change only between laps.
            const __m128d d1 = _mm_sub_pd(a, b);
            const __m128d d2 = _mm_sub_pd(_mm_mul_pd(a, a), _mm_mul_pd(b, b));
            // Makes (d0, d0 + d1), so adding the running sum gives both positions at once; the
            // upper lane then carries on to the next pair.
            const __m128d p1 = _mm_add_pd(d1, _mm_unpacklo_pd(nz, d1));
            const __m128d p2 = _mm_add_pd(d2, _mm_unpacklo_pd(nz, d2));
            const __m128d o1 = _mm_add_pd(run1, p1);
            const __m128d o2 = _mm_add_pd(run2, p2);
            _mm_storeu_pd(u + i, o1);
            _mm_storeu_pd(u + n + i, o2);
            run1 = _mm_unpackhi_pd(o1, o1);
            run2 = _mm_unpackhi_pd(o2, o2);
        }
        for (; i < count; ++i) {
            const std::size_t j = first + i;
            const double a = x[j] - k;
            const double b = x[j - n] - k;
            u[i] = u[i - 1] + (a - b);
            u[n + i] = u[n + i - 1] + (a * a - b * b);
        }
        // Read-out of the lap's rows.
        i = 0;
        for (; count - i >= 2; i += 2) {
            const __m128d m = _mm_mul_pd(_mm_loadu_pd(u + i), rv);
            // Rounding can push a flat window's variance just below zero, which the square root
            // would turn into NaN. The zero must stay the second operand: _mm_max_pd returns that
            // one for a NaN, matching the !(v > 0.0) test in the single-row loop.
            const __m128d v = _mm_max_pd(_mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(u + n + i), rv), _mm_mul_pd(m, m)), zero);
            const __m128d s = _mm_sqrt_pd(v);
            const __m128d mean = _mm_add_pd(kv, m);
            const __m128d w = _mm_mul_pd(mv, s);
            const __m128d up = _mm_add_pd(mean, w);
            const __m128d lo = _mm_sub_pd(mean, w);
            double* row = out + 4 * (first + i);
            if (stream) {
                // The unpacks turn four column vectors into two rows: (up, mean), (lo, s) from the
                // low lanes, then the same from the high lanes.
                _mm_stream_pd(row, _mm_unpacklo_pd(up, mean));
                _mm_stream_pd(row + 2, _mm_unpacklo_pd(lo, s));
                _mm_stream_pd(row + 4, _mm_unpackhi_pd(up, mean));
                _mm_stream_pd(row + 6, _mm_unpackhi_pd(lo, s));
            } else {
                _mm_storeu_pd(row, _mm_unpacklo_pd(up, mean));
                _mm_storeu_pd(row + 2, _mm_unpacklo_pd(lo, s));
                _mm_storeu_pd(row + 4, _mm_unpackhi_pd(up, mean));
                _mm_storeu_pd(row + 6, _mm_unpackhi_pd(lo, s));
            }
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
        if (++laps == reseed) {
            // The next lap starts with the window x[p + 1 - n .. p], so the fresh sums already
            // include x[p].
            k = window_sum(x + (p + 1 - n), n) / nf;
            centred_sums(x + (p + 1 - n), n, k, s1, s2);
            laps = 0;
        } else {
            const double a = x[p] - k;
            const double b = x[p - n] - k;
            // Another lap follows only after a full one, so u[n - 1] and u[2 * n - 1] are the sums
            // at position p - 1. This step slides them to p, still about the old k.
            const double v1 = (a - b) + u[n - 1];
            const double t2 = (a * a - b * b) + u[2 * n - 1];
            const double k2 = v1 / nf + k;
            // Moves the centre without reading the window again: with w = k - k2, S1 gains n * w
            // and S2 gains 2 * w * S1 + n * w^2. For the window 1, 3 and k = 0, the sums 4 and 10
            // become 0 and 2 about k2 = 2. In general s1 keeps the small rounding remainder of k2,
            // which the read-out adds back to the mean.
            const double w = k - k2;
            s1 = w * nf + v1;
            s2 = w * (nf * w + 2.0 * v1) + t2;
            k = k2;
        }
        first = p;
    }
    // Streamed stores are weakly ordered; the fence puts them ahead of later stores, such as a
    // flag telling another thread that the rows are ready.
    if (stream) _mm_sfence();
}

// Each row has its own centre k[i]. Dividing by n, where the lap code multiplies by 1 / n, can
// give different last bits. With fence false, ordering the streamed rows is left to the caller.
void bollinger_rows_portable(const double* s1, const double* s2, const double* k, std::size_t m, double n,
                             double multiplier, double* out, bool stream, bool fence) {
    // _mm_stream_pd faults on an address that is not 16-byte aligned, so such an output falls back
    // to plain stores. Rows are 32 bytes, so checking the first one covers the rest.
    stream = stream && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0;
    const __m128d nv = _mm_set1_pd(n);
    const __m128d mv = _mm_set1_pd(multiplier);
    const __m128d zero = _mm_setzero_pd();
    std::size_t i = 0;
    for (; m - i >= 2; i += 2) {
        const __m128d m1 = _mm_div_pd(_mm_loadu_pd(s1 + i), nv);
        const __m128d mean = _mm_add_pd(_mm_loadu_pd(k + i), m1);
        const __m128d v = _mm_max_pd(_mm_sub_pd(_mm_div_pd(_mm_loadu_pd(s2 + i), nv), _mm_mul_pd(m1, m1)), zero);
        const __m128d sd = _mm_sqrt_pd(v);
        const __m128d w = _mm_mul_pd(mv, sd);
        const __m128d up = _mm_add_pd(mean, w);
        const __m128d lo = _mm_sub_pd(mean, w);
        double* row = out + 4 * i;
        if (stream) {
            _mm_stream_pd(row, _mm_unpacklo_pd(up, mean));
            _mm_stream_pd(row + 2, _mm_unpacklo_pd(lo, sd));
            _mm_stream_pd(row + 4, _mm_unpackhi_pd(up, mean));
            _mm_stream_pd(row + 6, _mm_unpackhi_pd(lo, sd));
        } else {
            _mm_storeu_pd(row, _mm_unpacklo_pd(up, mean));
            _mm_storeu_pd(row + 2, _mm_unpacklo_pd(lo, sd));
            _mm_storeu_pd(row + 4, _mm_unpackhi_pd(up, mean));
            _mm_storeu_pd(row + 6, _mm_unpackhi_pd(lo, sd));
        }
    }
    for (; i < m; ++i) {
        const double m1 = s1[i] / n;
        const double mean = k[i] + m1;
        double v = s2[i] / n - m1 * m1;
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
