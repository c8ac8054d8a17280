// The rolling regression window of LinearRegression(p), TSF(p), LinRegSlope(p),
// LinRegAngle(p) and LINEARREG_INTERCEPT(p): sums around an anchor of the
// deviations, of the deviations weighted by their position and of their
// squares, the oldest leaving as sxy = d + (sxy - sy), sy = sy - d,
// syy = syy - d^2 and the newest entering as sy = d + sy,
// sxy = (p - 1) d + sxy, syy = d^2 + syy; rebuilt exactly around the window
// mean every p values, with the spread guard's floor and test. The line:
// b = (p sxy - sx sy) / den, a = K + (sy - sx b) / p, and the readouts
// (p - 1) b + a, b p + a, b, atan(b) 180 / pi, a.
//
// As for Variance (variance.cpp), the laps between scheduled rebuilds run W
// at a time, one a lane, the rebuilds of a block of groups interleaved; the
// quotients by p and by den (an integer below 2^48) correctly rounded by the
// reciprocal and two fused multiply-adds; the angle's arc tangent (the
// platform's) a value at a time, a group's slopes while they are in cache.
#include "laps.hpp"

using namespace floors;
using namespace floors::laps;

namespace {

constexpr double TOLERANCE = 0x1p-26;
constexpr double DEGREES = 57.29577951308232;

enum Readout { END, FORECAST, SLOPE, ANGLE, INTERCEPT };

struct Fit {
    double n, sx, den;
};

template <int R>
inline double value_of(double k, double sy, double sxy, const Fit& f) {
    const double b = (f.n * sxy - f.sx * sy) / f.den;
    if constexpr (R == SLOPE) return b;
    if constexpr (R == ANGLE) return b;  // the angle is taken afterwards
    const double a = k + (sy - f.sx * b) / f.n;
    if constexpr (R == END) return (f.n + -1.0) * b + a;
    if constexpr (R == FORECAST) return b * f.n + a;
    return a;
}

struct Lanes {
    vd k, sy, sxy, syy;
};

struct VFit {
    vd n, nm1, sx;
    Divisor byn, byden;
};

template <int R>
inline vd value_of(vd k, vd sy, vd sxy, const VFit& f) {
    const vd b = f.byden.quotient(f.n * sxy - f.sx * sy);
    if constexpr (R == SLOPE || R == ANGLE) return b;
    const vd a = k + f.byn.quotient(sy - f.sx * b);
    if constexpr (R == END) return f.nm1 * b + a;
    if constexpr (R == FORECAST) return b * f.n + a;
    return a;
}

struct Sums {
    double k, sy, sxy, syy;
};
inline Sums rebuild(const double* w, size_t m) {
    const double mean = window_mean(w, m);
    double y = 0.0, xy = 0.0, yy = 0.0;
    for (size_t j = 0; j < m; ++j) {
        const double e = w[j] - mean;
        y = y + e;
        xy = xy + static_cast<double>(j) * e;
        yy = yy + e * e;
    }
    return {mean, y, xy, yy};
}

template <size_t NB>
inline void rebuild_groups(const double* t, size_t p, const vd& nv, Lanes* r) {
    vd mean[NB], y[NB], xy[NB], yy[NB];
    lap_means<NB>(t, p, nv, mean);
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) y[b] = xy[b] = yy[b] = splat(0.0);
    for (size_t j = 0; j < p; ++j) {
        const vd kf = splat(static_cast<double>(j));
#pragma GCC unroll 8
        for (size_t b = 0; b < NB; ++b) {
            const vd e = load(t + (b * p + j) * W) - mean[b];
            y[b] = y[b] + e;
            xy[b] = xy[b] + kf * e;
            yy[b] = yy[b] + e * e;
        }
    }
#pragma GCC unroll 8
    for (size_t b = 0; b < NB; ++b) r[b] = {mean[b], y[b], xy[b], yy[b]};
}

template <int R>
void regression(const double* x, size_t n, double* out, size_t p) {
    const double nf = static_cast<double>(p), ntol = nf * TOLERANCE;
    const double span = (nf - 1.0) * nf, sx = span * 0.5;
    const double den = (((2.0 * nf - 1.0) * span) / 6.0) * nf - sx * sx;
    const Fit f{nf, sx, den};
    const VFit vf{splat(nf), splat(nf + -1.0), splat(sx), Divisor(nf), Divisor(den)};
    for (size_t i = 0; i + 1 < p; ++i) out[i] = NaN;
    Sums s = rebuild(x, p);
    double floor = s.syy * ntol;
    out[p - 1] = value_of<R>(s.k, s.sy, s.sxy, f);
    if constexpr (R == ANGLE) out[p - 1] = std::atan(out[p - 1]) * DEGREES;
    size_t g = p;
    const vd tv = splat(ntol), pm1 = vf.nm1;
    vm lost = {};
    auto groups = [&]<size_t NB>(std::integral_constant<size_t, NB>, size_t g) {
        Lanes r[NB];
        for (size_t b = 0; b < NB; ++b) lanes_in(x + g + b * W * p, p, buf.t + b * W * p);
        rebuild_groups<NB>(buf.t, p, vf.n, r);
        for (size_t b = 0; b < NB; ++b) {
            const double* t = buf.t + b * W * p;
            const double* xo0 = x + g + b * W * p - p;
            const vd k = shift_in_value(s.k, r[b].k);
            vd sy = shift_in_value(s.sy, r[b].sy), sxy = shift_in_value(s.sxy, r[b].sxy);
            vd syy = shift_in_value(s.syy, r[b].syy);
            const vd f0 = shift_in_value(floor, r[b].syy * tv);
            vd top = syy, least = syy * vf.n - sy * sy;
            for (size_t j = 0; j + 1 < p; ++j) {
                const vd xn = load(t + j * W);
                const vd dold = shift_in_at(xo0 + j, xn) - k;
                const vd y = sy;
                sxy = dold + (sxy - y);
                sy = y - dold;
                syy = syy - dold * dold;
                const vd d = xn - k;
                sy = d + sy;
                sxy = pm1 * d + sxy;
                syy = d * d + syy;
                top = vmax(syy, top);
                least = vmin(syy * vf.n - sy * sy, least);
                store(buf.o + j * W, value_of<R>(k, sy, sxy, vf));
            }
            lost |= ~(vmax(top * tv, f0) <= least);
            store(buf.o + (p - 1) * W, value_of<R>(r[b].k, r[b].sy, r[b].sxy, vf));
            lanes_out(buf.o, p, out + g + b * W * p);
            if constexpr (R == ANGLE)
                for (size_t i = g + b * W * p; i < g + (b + 1) * W * p; ++i) out[i] = std::atan(out[i]) * DEGREES;
            s = {r[b].k[W - 1], r[b].sy[W - 1], r[b].sxy[W - 1], r[b].syy[W - 1]};
            floor = s.syy * ntol;
        }
    };
    g = all_groups(n, g, p, groups);
    for (size_t i = g; i < n; ++i) {
        const double dold = x[i - p] - s.k, y = s.sy;
        s.sxy = dold + (s.sxy - y);
        s.sy = y - dold;
        s.syy = s.syy - dold * dold;
        const double d = x[i] - s.k;
        s.sy = d + s.sy;
        s.sxy = (nf + -1.0) * d + s.sxy;
        s.syy = d * d + s.syy;
        if ((i + 1) % p == 0) s = rebuild(x + i + 1 - p, p);
        out[i] = value_of<R>(s.k, s.sy, s.sxy, f);
        if constexpr (R == ANGLE) out[i] = std::atan(out[i]) * DEGREES;
    }
    keep(lost);
}

}  // namespace

FLOOR_ENTRY(floor_linearreg) { regression<END>(cols[0], n, out, static_cast<size_t>(par[0])); }
FLOOR_ENTRY(floor_tsf) { regression<FORECAST>(cols[0], n, out, static_cast<size_t>(par[0])); }
FLOOR_ENTRY(floor_linreg_slope) { regression<SLOPE>(cols[0], n, out, static_cast<size_t>(par[0])); }
FLOOR_ENTRY(floor_linreg_angle) { regression<ANGLE>(cols[0], n, out, static_cast<size_t>(par[0])); }
FLOOR_ENTRY(floor_linreg_intercept) { regression<INTERCEPT>(cols[0], n, out, static_cast<size_t>(par[0])); }
