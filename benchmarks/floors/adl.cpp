// ADL: each row's money-flow volume ((c - l) - (h - c)) / (h - l) * v (0.0
// for a zero range) a vector at a time, LAG rows ahead of the line's chain
// flow + line.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_adl) {
    const double *h = cols[0], *l = cols[1], *c = cols[2], *v = cols[3];
    const vd zero = splat(0.0);
    auto flows = [&](size_t j) {
        const vd hv = load(h + j), lv = load(l + j), cv = load(c + j), range = hv - lv;
        const vd f = ((cv - lv) - (hv - cv)) / range * load(v + j);
        store(out + j, range == zero ? zero : f);
    };
    size_t f = 0, i = 0;
    for (; f + W <= n && f < LAG; f += W) flows(f);
    double line = 0.0;
    for (; i + W <= n; i += W) {
        if (f + W <= n) {
            flows(f);
            f += W;
        }
        for (; f < i + W; ++f) out[f] = money_flow(h[f], l[f], c[f], v[f]);
        for (size_t k = 0; k < W; ++k) out[i + k] = line = out[i + k] + line;
    }
    for (; f < n; ++f) out[f] = money_flow(h[f], l[f], c[f], v[f]);
    for (; i < n; ++i) out[i] = line = out[i] + line;
}
