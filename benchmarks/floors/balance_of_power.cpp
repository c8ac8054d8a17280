// BalanceOfPower: no chain; (close - open) / (high - low), 0 without range,
// a vector at a time (the division's throughput).
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_balance_of_power) {
    const double *o = cols[0], *h = cols[1], *l = cols[2], *c = cols[3];
    const vd zero = splat(0.0);
    size_t i = 0;
    for (; i + W <= n; i += W) {
        const vd r = load(h + i) - load(l + i);
        store(out + i, r == zero ? zero : (load(c + i) - load(o + i)) / r);
    }
    for (; i < n; ++i) {
        const double r = h[i] - l[i];
        out[i] = r == 0.0 ? 0.0 : (c[i] - o[i]) / r;
    }
}
