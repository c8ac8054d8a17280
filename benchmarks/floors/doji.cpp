// Doji (unsigned): 1.0 where the range is positive and the body at most a
// tenth of it, else 0.0; W rows a vector.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_doji) {
    const double *o = cols[0], *h = cols[1], *l = cols[2], *c = cols[3];
    const vd zero = splat(0.0), one = splat(1.0), tenth = splat(0.1);
    size_t i = 0;
    for (; i + W <= n; i += W) {
        const vd r = load(h + i) - load(l + i);
        store(out + i, r > zero && vabs(load(c + i) - load(o + i)) <= r * tenth ? one : zero);
    }
    for (; i < n; ++i) {
        const double r = h[i] - l[i];
        out[i] = r > 0.0 && std::fabs(c[i] - o[i]) <= r * 0.1 ? 1.0 : 0.0;
    }
}
