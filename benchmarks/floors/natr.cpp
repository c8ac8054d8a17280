// NATR(p): the true range, the Wilder average fma(v, p - 1, tr) * (1 / p) on
// the chain, and (v * 100) / close a vector at a time beside it.
#include "floors.hpp"

using namespace floors;

namespace {
inline double true_range(double h, double l, double pc) {
    const double a = h - l, b = std::fabs(h - pc), c = std::fabs(l - pc);
    const double ab = a > b ? a : b;
    return ab > c ? ab : c;
}
}  // namespace

FLOOR_ENTRY(floor_natr) {
    const double *h = cols[0], *l = cols[1], *c = cols[2];
    const size_t p = static_cast<size_t>(par[0]);
    const double nm1 = static_cast<double>(p - 1), recip = 1.0 / static_cast<double>(p);
    double s = -0.0 + (h[0] - l[0]);
    out[0] = NaN;
    for (size_t i = 1; i < p; ++i) {
        s = s + true_range(h[i], l[i], c[i - 1]);
        out[i] = NaN;
    }
    double v = s / static_cast<double>(p);
    out[p - 1] = c[p - 1] == 0.0 ? 0.0 : (v * 100.0) / c[p - 1];
    const vd zero = splat(0.0), hundred = splat(100.0);
    lagged(
        p, n,
        [&](size_t i) {
            v = std::fma(v, nm1, true_range(h[i], l[i], c[i - 1])) * recip;
            out[i] = v;
        },
        [&](size_t j) {
            const vd cv = load(c + j);
            store(out + j, cv == zero ? zero : (load(out + j) * hundred) / cv);
        },
        [&](size_t j) { out[j] = c[j] == 0.0 ? 0.0 : (out[j] * 100.0) / c[j]; });
}
