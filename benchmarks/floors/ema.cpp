// EMA(p): the seed mean, then fma(alpha, x, (1 - alpha) * v) on the chain.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_ema) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const double a = 2.0 / (static_cast<double>(p) + 1.0), d = 1.0 - a;
    double s = -0.0;
    for (size_t i = 0; i < p; ++i) {
        s = x[i] + s;
        out[i] = NaN;
    }
    double v = s / static_cast<double>(p);
    out[p - 1] = v;
    for (size_t i = p; i < n; ++i) {
        v = std::fma(a, x[i], d * v);
        out[i] = v;
    }
}
