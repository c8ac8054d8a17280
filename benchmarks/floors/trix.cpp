// TRIX(p): three exponential averages in a row, each fma(alpha, in,
// (1 - alpha) * v) on its own chain; the percent change of the third a
// vector at a time beside them.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_trix) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    Ema e1(p), e2(p), e3(p);
    size_t i = 0;
    double prev = 0.0;
    for (; i < n; ++i) {
        out[i] = NaN;
        double a, b, c;
        if (e1.step(x[i], a) && e2.step(a, b) && e3.step(b, c)) {
            prev = c;
            ++i;
            break;
        }
    }
    double a = e1.value, b = e2.value, c = e3.value;
    const double a1 = e1.alpha, d1 = e1.oma, a2 = e2.alpha, d2 = e2.oma, a3 = e3.alpha, d3 = e3.oma;
    const vd zero = splat(0.0), hundred = splat(100.0);
    vd last = splat(prev);
    lagged(
        i, n,
        [&](size_t k) {
            a = std::fma(a1, x[k], d1 * a);
            b = std::fma(a2, a, d2 * b);
            c = std::fma(a3, b, d3 * c);
            out[k] = c;
        },
        [&](size_t j) {
            const vd cur = load(out + j), pv = shift_in(last, cur);
            last = cur;
            store(out + j, pv == zero ? zero : ((cur - pv) * hundred) / pv);
        },
        [&](size_t j) {
            const double cur = out[j], pv = last[W - 1];
            last[W - 1] = cur;
            out[j] = pv == 0.0 ? 0.0 : ((cur - pv) * 100.0) / pv;
        });
}
