// Variance(p): sums of deviations and of their squares around an anchor,
// s1 = d + (s1 - d_old) and s2 = d^2 + (s2 - d_old^2), rebuilt exactly around
// the window mean every p values, with the spread guard's running floor and
// test; m1 = s1 / p, m2 = s2 / p, v = m2 - m1 m1 clamped at 0.
//
// The stretches between two scheduled rebuilds (laps) depend on the data
// only: each starts from the rebuild of the window before it. So W laps run
// side by side, one a lane (a group), their values brought into lanes by
// W x W transposes; the rebuilds of several groups (two chains of p adds
// each, oldest first as the class sums them) run interleaved, so their
// latency hides; then each group's p - 1 running steps; the results go back
// by transposes. The quotients by p are correctly rounded by the reciprocal
// and two fused multiply-adds (laps.hpp).
#include "laps.hpp"

using namespace floors;
using namespace floors::laps;

namespace {

constexpr double TOLERANCE = 0x1p-26;

// m2 - m1 m1 (the readout clamps it at 0).
inline vd variance_of(vd s1, vd s2, const Divisor& n) {
    const vd m1 = n.quotient(s1), m2 = n.quotient(s2);
    return m2 - m1 * m1;
}

inline double variance_of(double s1, double s2, double n) {
    const double m1 = s1 / n, m2 = s2 / n, v = m2 - m1 * m1;
    return v > 0.0 ? v : 0.0;
}

struct Sums {
    double k, s1, s2;
};
// A window's mean (its value when flat) and the sums around it, oldest first
// from +0.0.
inline Sums rebuild(const double* w, size_t m) {
    const double mean = window_mean(w, m);
    double a = 0.0, b = 0.0;
    for (size_t j = 0; j < m; ++j) {
        const double e = w[j] - mean;
        a = a + e;
        b = b + e * e;
    }
    return {mean, a, b};
}

struct Lanes {
    vd k, s1, s2;
};

// The rebuilds closing the laps of NB groups: lane k of group b sums lap k.
template <size_t NB>
inline void rebuild_groups(const double* t, size_t p, const vd& nv, Lanes* r) {
    vd mean[NB], a[NB], s[NB];
    lap_means<NB>(t, p, nv, mean);
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) a[b] = s[b] = splat(0.0);
    for (size_t j = 0; j < p; ++j)
#pragma GCC unroll 8
        for (size_t b = 0; b < NB; ++b) {
            const vd e = load(t + (b * p + j) * W) - mean[b];
            a[b] = a[b] + e;
            s[b] = s[b] + e * e;
        }
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) r[b] = {mean[b], a[b], s[b]};
}

}  // namespace

FLOOR_ENTRY(floor_variance) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const double nf = static_cast<double>(p), ntol = nf * TOLERANCE;
    for (size_t i = 0; i + 1 < p; ++i) out[i] = NaN;
    Sums s = rebuild(x, p);
    double floor = s.s2 * ntol;
    out[p - 1] = variance_of(s.s1, s.s2, nf);
    size_t g = p;  // the first value of the next lap
    const vd nv = splat(nf), tv = splat(ntol), gv = splat((2.0 * TOLERANCE) / nf), zero = splat(0.0);
    const Divisor div(nf);
    vm lost = {};
    auto groups = [&]<size_t NB>(std::integral_constant<size_t, NB>, size_t g) {
        Lanes r[NB];
        for (size_t b = 0; b < NB; ++b) lanes_in(x + g + b * W * p, p, buf.t + b * W * p);
        rebuild_groups<NB>(buf.t, p, nv, r);
        for (size_t b = 0; b < NB; ++b) {
            const double* t = buf.t + b * W * p;
            const double* xo0 = x + g + b * W * p - p;
            // Each lane starts from the rebuild of the lane before it.
            const vd K = shift_in_value(s.k, r[b].k);
            vd s1 = shift_in_value(s.s1, r[b].s1), s2 = shift_in_value(s.s2, r[b].s2);
            const vd f0 = shift_in_value(floor, r[b].s2 * tv);
            // The guard's test, at its strictest, on the variances themselves:
            // within 5 eps S2 / p of spread / p^2, so where the least is at
            // least 2 tol / p times the lap's largest S2, every spread is
            // above the floor.
            vd top = s2, least = splat(1.7976931348623157e308);
            for (size_t j = 0; j + 1 < p; ++j) {
                const vd xn = load(t + j * W);
                const vd xo = shift_in_at(xo0 + j, xn);
                const vd dold = xo - K, d = xn - K;
                s1 = s1 - dold;
                s2 = s2 - dold * dold;
                s1 = d + s1;
                s2 = d * d + s2;
                const vd v = variance_of(s1, s2, div);
                top = vmax(s2, top);
                least = vmin(v, least);
                store(buf.o + j * W, vmax(v, zero));
            }
            lost |= ~((top * gv <= least) & (f0 <= top * tv));
            store(buf.o + (p - 1) * W, vmax(variance_of(r[b].s1, r[b].s2, div), zero));
            lanes_out(buf.o, p, out + g + b * W * p);
            s = {r[b].k[W - 1], r[b].s1[W - 1], r[b].s2[W - 1]};
            floor = s.s2 * ntol;
        }
    };
    g = all_groups(n, g, p, groups);
    // The last laps one value at a time.
    for (size_t i = g; i < n; ++i) {
        const double dold = x[i - p] - s.k, d = x[i] - s.k;
        s.s1 = s.s1 - dold;
        s.s2 = s.s2 - dold * dold;
        s.s1 = d + s.s1;
        s.s2 = d * d + s.s2;
        if ((i + 1) % p == 0) s = rebuild(x + i + 1 - p, p);
        out[i] = variance_of(s.s1, s.s2, nf);
    }
    keep(lost);
}
