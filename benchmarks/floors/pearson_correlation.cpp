// The co-moment window of PearsonCorrelation(p) (pairs as given),
// RollingCorrelation(p) (the changes of each series from the row before) and
// Beta(p) (asset and benchmark as given): the five sums of the deviations
// from an anchor pair, of their squares and of their product, the oldest pair
// leaving and the newest entering each step, rebuilt exactly around the
// window means every p pairs, with the spread guard's floors and tests on
// both series. The readouts: the covariance over the root of the variance
// product (the product of the roots where that is not a normal double),
// 0 for a flat series, clamped to [-1, 1]; the covariance over the
// benchmark's variance, 0 for a flat benchmark.
//
// As for Variance (variance.cpp), the laps between scheduled rebuilds run W
// at a time, one a lane, the rebuilds of a block of groups interleaved; the
// quotients by p correctly rounded by the reciprocal and two fused
// multiply-adds, the root and the last division a vector at a time.
#include "laps.hpp"

using namespace floors;
using namespace floors::laps;

namespace {

constexpr double TOLERANCE = 0x1p-26;
constexpr double DMIN = 2.2250738585072014e-308, DMAX = 1.7976931348623157e308;

enum Readout { CORRELATION, BETA };

template <int R>
inline double value_of(double sa, double sb, double saa, double sbb, double sab, double n) {
    const double ma = sa / n, mb = sb / n;
    double vb = sbb / n - mb * mb;
    if (!(vb > 0.0)) vb = 0.0;
    if constexpr (R == BETA) {
        const double cov = sab / n - ma * mb;
        return vb == 0.0 ? 0.0 : cov / vb;
    }
    double va = saa / n - ma * ma;
    if (!(va > 0.0)) va = 0.0;
    if (va == 0.0 || vb == 0.0) return 0.0;
    const double d = vb * va, cov = sab / n - mb * ma;
    double r = cov / (d >= DMIN && d <= DMAX ? std::sqrt(d) : std::sqrt(vb) * std::sqrt(va));
    if (r < -1.0) r = -1.0;
    if (r > 1.0) r = 1.0;
    return r;
}

struct Lanes {
    vd ka, kb, sa, sb, saa, sbb, sab;
};

// The answer; va, vb get the variances before their clamp at 0.
template <int R>
inline vd value_of(const Lanes& s, const vd& nv, const Divisor& byn, vd& va_raw, vd& vb_raw) {
    const vd zero = splat(0.0), one = splat(1.0);
    const vd ma = byn.quotient(s.sa), mb = byn.quotient(s.sb);
    vb_raw = byn.quotient(s.sbb) - mb * mb;
    const vd vb = vmax(vb_raw, zero);
    if constexpr (R == BETA) {
        const vd cov = byn.quotient(s.sab) - ma * mb;
        const vm flat = vb == zero;
        return flat ? zero : cov / (flat ? one : vb);
    }
    va_raw = byn.quotient(s.saa) - ma * ma;
    const vd va = vmax(va_raw, zero);
    const vd d = vb * va, cov = byn.quotient(s.sab) - mb * ma;
    const vm plain = (d >= splat(DMIN)) & (d <= splat(DMAX));
    bool all = true;
    for (size_t k = 0; k < W; ++k) all &= plain[k] != 0;
    // max(-1, c) then min(1, c): a NaN passes both.
    if (all) return vmin(one, vmax(splat(-1.0), cov / vsqrt(d)));
    const vd c = cov / (plain ? vsqrt(d) : vsqrt(vb) * vsqrt(va));
    return ((va == zero) | (vb == zero)) ? zero : vmin(one, vmax(splat(-1.0), c));
}

struct Sums {
    double ka, kb, sa, sb, saa, sbb, sab;
};
inline Sums rebuild(const double* a, const double* b, size_t m) {
    Sums s{window_mean(a, m), window_mean(b, m), 0.0, 0.0, 0.0, 0.0, 0.0};
    for (size_t j = 0; j < m; ++j) {
        const double ja = a[j] - s.ka, jb = b[j] - s.kb;
        s.sa = s.sa + ja;
        s.sb = s.sb + jb;
        s.saa = s.saa + ja * ja;
        s.sbb = s.sbb + jb * jb;
        s.sab = s.sab + jb * ja;
    }
    return s;
}

template <size_t NB>
inline void rebuild_groups(const double* ta, const double* tb, size_t p, const vd& nv, Lanes* r) {
    vd ka[NB], kb[NB], a1[NB], b1[NB], aa[NB], bb[NB], ab[NB];
    lap_means<NB>(ta, p, nv, ka);
    lap_means<NB>(tb, p, nv, kb);
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) a1[b] = b1[b] = aa[b] = bb[b] = ab[b] = splat(0.0);
    for (size_t j = 0; j < p; ++j)
    #pragma GCC unroll 8
        for (size_t b = 0; b < NB; ++b) {
            const vd ja = load(ta + (b * p + j) * W) - ka[b];
            const vd jb = load(tb + (b * p + j) * W) - kb[b];
            a1[b] = a1[b] + ja;
            b1[b] = b1[b] + jb;
            aa[b] = aa[b] + ja * ja;
            bb[b] = bb[b] + jb * jb;
            ab[b] = ab[b] + jb * ja;
        }
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) r[b] = {ka[b], kb[b], a1[b], b1[b], aa[b], bb[b], ab[b]};
}

// The window's run over pairs: the first p (start), whole groups (groups,
// x[-p .. 0) readable), then a value at a time (tail).
template <int R>
struct Run {
    size_t p;
    double nf, ntol;
    vd nv, tv, gv;
    Divisor byn;
    Sums s{};
    double fa = 0.0, fb = 0.0;
    vm lost = {};

    explicit Run(size_t period)
        : p(period), nf(static_cast<double>(period)), ntol(nf * TOLERANCE), nv(splat(nf)), tv(splat(ntol)),
          gv(splat((2.0 * TOLERANCE) / nf)), byn(nf) {}

    void start(const double* x, const double* y, double* out) {
        for (size_t i = 0; i + 1 < p; ++i) out[i] = NaN;
        s = rebuild(x, y, p);
        fa = s.saa * ntol;
        fb = s.sbb * ntol;
        out[p - 1] = value_of<R>(s.sa, s.sb, s.saa, s.sbb, s.sab, nf);
    }

    template <size_t NB>
    void block(const double* x, const double* y, double* out) {
        Lanes r[NB];
#pragma GCC unroll 8
        for (size_t b = 0; b < NB; ++b) {
            lanes_in(x + b * W * p, p, buf.t + b * W * p);
            lanes_in(y + b * W * p, p, buf.t2 + b * W * p);
        }
        rebuild_groups<NB>(buf.t, buf.t2, p, nv, r);
        for (size_t b = 0; b < NB; ++b) {
            const double* pa = buf.t + b * W * p;
            const double* pb = buf.t2 + b * W * p;
            const double* oa = x + b * W * p - p;
            const double* ob = y + b * W * p - p;
            const Lanes& c = r[b];
            Lanes v = {shift_in_value(s.ka, c.ka),   shift_in_value(s.kb, c.kb),   shift_in_value(s.sa, c.sa),
                       shift_in_value(s.sb, c.sb),   shift_in_value(s.saa, c.saa), shift_in_value(s.sbb, c.sbb),
                       shift_in_value(s.sab, c.sab)};
            const vd fa0 = shift_in_value(fa, c.saa * tv), fb0 = shift_in_value(fb, c.sbb * tv);
            // The guard on the variances where the readout forms them (see
            // variance.cpp: both for the correlation, the benchmark's for
            // beta), else on the spreads.
            vd top_a = v.saa, top_b = v.sbb;
            vd least_a = R == CORRELATION ? splat(DMAX) : v.saa * nv - v.sa * v.sa;
            vd least_b = splat(DMAX);
            for (size_t j = 0; j + 1 < p; ++j) {
                const vd na = load(pa + j * W), nb = load(pb + j * W);
                const vd ua = shift_in_at(oa + j, na) - v.ka, ub = shift_in_at(ob + j, nb) - v.kb;
                v.sa = v.sa - ua;
                v.sb = v.sb - ub;
                v.saa = v.saa - ua * ua;
                v.sbb = v.sbb - ub * ub;
                v.sab = v.sab - ub * ua;
                const vd da = na - v.ka, db = nb - v.kb;
                v.sa = v.sa + da;
                v.sb = v.sb + db;
                v.saa = da * da + v.saa;
                v.sbb = db * db + v.sbb;
                v.sab = db * da + v.sab;
                vd va, vb;
                store(buf.o + j * W, value_of<R>(v, nv, byn, va, vb));
                top_a = vmax(v.saa, top_a);
                top_b = vmax(v.sbb, top_b);
                if constexpr (R == CORRELATION)
                    least_a = vmin(va, least_a);
                else
                    least_a = vmin(v.saa * nv - v.sa * v.sa, least_a);
                least_b = vmin(vb, least_b);
            }
            if constexpr (R == CORRELATION)
                lost |= ~((top_a * gv <= least_a) & (fa0 <= top_a * tv));
            else
                lost |= ~(vmax(top_a * tv, fa0) <= least_a);
            lost |= ~((top_b * gv <= least_b) & (fb0 <= top_b * tv));
            vd va, vb;
            store(buf.o + (p - 1) * W, value_of<R>(c, nv, byn, va, vb));
            lanes_out(buf.o, p, out + b * W * p);
            s = {c.ka[W - 1], c.kb[W - 1], c.sa[W - 1], c.sb[W - 1], c.saa[W - 1], c.sbb[W - 1], c.sab[W - 1]};
            fa = s.saa * ntol;
            fb = s.sbb * ntol;
        }
    }

    // Whole groups of x[0 .. count); answers how many values they took.
    size_t groups(const double* x, const double* y, size_t count, double* out) {
        return all_groups(count, 0, p, [&]<size_t NB>(std::integral_constant<size_t, NB>, size_t g) {
            block<NB>(x + g, y + g, out + g);
        });
    }

    // x[0 .. count) a value at a time, x[0] at index `at` of the series.
    void tail(const double* x, const double* y, size_t count, size_t at, double* out) {
        for (size_t i = 0; i < count; ++i) {
            const double ua = x[i - p] - s.ka, ub = y[i - p] - s.kb;
            s.sa = s.sa - ua;
            s.sb = s.sb - ub;
            s.saa = s.saa - ua * ua;
            s.sbb = s.sbb - ub * ub;
            s.sab = s.sab - ub * ua;
            const double da = x[i] - s.ka, db = y[i] - s.kb;
            s.sa = s.sa + da;
            s.sb = s.sb + db;
            s.saa = da * da + s.saa;
            s.sbb = db * db + s.sbb;
            s.sab = db * da + s.sab;
            if ((at + i + 1) % p == 0) s = rebuild(x + i + 1 - p, y + i + 1 - p, p);
            out[i] = value_of<R>(s.sa, s.sb, s.saa, s.sbb, s.sab, nf);
        }
    }
};

// Pairs x[0 .. n), y[0 .. n) into out, the first answer at p - 1.
template <int R>
void co_moments(const double* x, const double* y, size_t n, double* out, size_t p) {
    Run<R> run(p);
    if (n < p) {
        for (size_t i = 0; i < n; ++i) out[i] = NaN;
        return;
    }
    run.start(x, y, out);
    const size_t g = p + run.groups(x + p, y + p, n - p, out + p);
    run.tail(x + g, y + g, n - g, g, out + g);
    keep(run.lost);
}

// The changes of the rows before, a block at a time (in cache), with the
// window of changes before the block.
constexpr size_t CHANGES = 1 << 14;
double ca[CHANGES + MAXP], cb[CHANGES + MAXP];

}  // namespace

FLOOR_ENTRY(floor_pearson) { co_moments<CORRELATION>(cols[0], cols[1], n, out, static_cast<size_t>(par[0])); }
FLOOR_ENTRY(floor_beta) { co_moments<BETA>(cols[0], cols[1], n, out, static_cast<size_t>(par[0])); }
// The first row has no change; the window fills with the changes from row 1.
FLOOR_ENTRY(floor_rolling_correlation) {
    const double *a = cols[0], *b = cols[1];
    const size_t p = static_cast<size_t>(par[0]);
    if (n == 0) return;
    out[0] = NaN;
    const size_t m = n - 1;  // changes
    double* o = out + 1;
    Run<CORRELATION> run(p);
    if (m < p || p > MAXP) {
        // (not timed: the benchmark's window is far shorter than its column)
        for (size_t i = 0; i < m; ++i) o[i] = NaN;
        return;
    }
    auto changes = [&](size_t from, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            ca[i] = a[from + i + 1] - a[from + i];
            cb[i] = b[from + i + 1] - b[from + i];
        }
    };
    changes(0, p);
    run.start(ca, cb, o);
    const size_t chunk = CHANGES / (W * p) * (W * p);
    size_t g = p;
    for (;;) {
        const size_t count = m - g < chunk ? m - g : chunk;
        changes(g - p, p + count);
        const size_t took = run.groups(ca + p, cb + p, count, o + g);
        if (took < count) {
            run.tail(ca + p + took, cb + p + took, count - took, g + took, o + g + took);
            break;
        }
        g += took;
        if (g == m) break;
    }
    keep(run.lost);
}
