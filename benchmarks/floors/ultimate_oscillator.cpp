// UltimateOscillator(s, m, l): each bar's buying pressure and true range
// against the previous close (side by side), the three running sum pairs
// (sum + new) - leaving on their own two-lane chains (never re-summed), and
// the three ratios and the division by 7 (four divisions a row) four rows at
// a time sixteen rows behind them.
#include <vector>

#include "floors.hpp"

using namespace floors;

// Four-lane vectors in the baseline set too (their return there is not the
// AVX one, which GCC notes).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
typedef double v2 __attribute__((vector_size(16)));
typedef double v4 __attribute__((vector_size(32)));
inline v2 at2(const double* p) { v2 v; std::memcpy(&v, p, sizeof v); return v; }
inline v4 at4(const double* p) { v4 v; std::memcpy(&v, p, sizeof v); return v; }

inline void pressure(double h, double l, double c, double p, double* pair) {
    const double lo = l < p ? l : p, hi = h > p ? h : p;
    pair[0] = c - lo;
    pair[1] = hi - lo;
}
inline double value(const double* s, const double* m, const double* l) {
    const double vs = s[1] == 0.0 ? 2.0 : (s[0] / s[1]) * 4.0;
    const double vm = m[1] == 0.0 ? 1.0 : (m[0] / m[1]) * 2.0;
    const double vl = l[1] == 0.0 ? 0.5 : l[0] / l[1];
    return (((vm + vs) + vl) * 100.0) / 7.0;
}
// Four rows from their sum pairs side by side (rows 0 .. 3 at s[0 .. 7]).
inline v4 value4(const double* s, const double* m, const double* l) {
    const v4 zero = {}, s0 = at4(s), s1 = at4(s + 4), m0 = at4(m), m1 = at4(m + 4), l0 = at4(l), l1 = at4(l + 4);
    typedef std::int64_t vi __attribute__((vector_size(32)));
    const vi even = {0, 2, 4, 6}, odd = {1, 3, 5, 7};
    const v4 st = __builtin_shuffle(s0, s1, odd), mt = __builtin_shuffle(m0, m1, odd), lt = __builtin_shuffle(l0, l1, odd);
    const v4 vs = st == zero ? zero + 2.0 : (__builtin_shuffle(s0, s1, even) / st) * 4.0;
    const v4 vm = mt == zero ? zero + 1.0 : (__builtin_shuffle(m0, m1, even) / mt) * 2.0;
    const v4 vl = lt == zero ? zero + 0.5 : __builtin_shuffle(l0, l1, even) / lt;
    return (((vm + vs) + vl) * 100.0) / 7.0;
}
}  // namespace

// par: short, mid, long.
FLOOR_ENTRY(floor_ultimate_oscillator) {
    const double *h = cols[0], *l = cols[1], *c = cols[2];
    const size_t w[3] = {static_cast<size_t>(par[0]), static_cast<size_t>(par[1]), static_cast<size_t>(par[2])};
    const size_t mx = w[0] > w[1] ? (w[0] > w[2] ? w[0] : w[2]) : (w[1] > w[2] ? w[1] : w[2]);
    // The pairs of the last R rows (row r at 2 (r mod R)), and the warm-up
    // rows as the step takes them: each pair enters the sums of the windows
    // it is in.
    size_t R = 64;
    while (R < mx + 8) R *= 2;
    std::vector<double> ring(2 * R);
    double* pr = ring.data();
    auto pair = [&](size_t r) { return pr + 2 * (r & (R - 1)); };
    double sum[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    out[0] = NaN;
    size_t i = 1;
    for (; i < n && i <= mx; ++i) {
        pressure(h[i], l[i], c[i], c[i - 1], pair(i));
        for (size_t k = 0; k < 3; ++k) {
            sum[2 * k] = sum[2 * k] + pair(i)[0];
            sum[2 * k + 1] = sum[2 * k + 1] + pair(i)[1];
            if (i > w[k]) {
                sum[2 * k] = sum[2 * k] - pair(i - w[k])[0];
                sum[2 * k + 1] = sum[2 * k + 1] - pair(i - w[k])[1];
            }
        }
        out[i] = i < mx ? NaN : value(sum, sum + 2, sum + 4);
    }
    v2 ss = at2(sum), sm = at2(sum + 2), sl = at2(sum + 4);
    double rs[64], rm[64], rl[64];  // the sum pairs of the last 32 rows from `from`
    const size_t from = i;
    auto chain = [&](size_t r) {
        pressure(h[r], l[r], c[r], c[r - 1], pair(r));
        const v2 x = at2(pair(r));
        ss = (ss + x) - at2(pair(r - w[0]));
        sm = (sm + x) - at2(pair(r - w[1]));
        sl = (sl + x) - at2(pair(r - w[2]));
        const size_t j = 2 * ((r - from) & 31);
        std::memcpy(rs + j, &ss, sizeof ss);
        std::memcpy(rm + j, &sm, sizeof sm);
        std::memcpy(rl + j, &sl, sizeof sl);
    };
    // Four rows at a time sixteen behind the chains.
    size_t f = from;
    for (; n - i >= 4; i += 4) {
        chain(i);
        chain(i + 1);
        chain(i + 2);
        chain(i + 3);
        if (i >= from + 16) {
            const size_t j = 2 * ((f - from) & 31);
            const v4 v = value4(rs + j, rm + j, rl + j);
            std::memcpy(out + f, &v, sizeof v);
            f += 4;
        }
    }
    for (; i < n; ++i) chain(i);
    for (; f < n; ++f) {
        const size_t j = 2 * ((f - from) & 31);
        out[f] = value(rs + j, rm + j, rl + j);
    }
}
