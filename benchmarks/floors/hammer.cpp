// Hammer: a positive range and a non-zero body, an upper shadow of at most
// the body and a lower shadow of at least twice it, +1.0, else 0.0; W rows a
// vector.
#include "floors.hpp"

using namespace floors;

namespace {

vd hammer(vd o, vd h, vd l, vd c) {
    const vd zero = o - o, one = zero + 1.0;
    const vd body = vabs(c - o);
    const auto none = h - l <= zero || c - o == zero;
    return none ? zero : (h - vmax(o, c) <= body && vmin(o, c) - l >= 2.0 * body ? one : zero);
}

}  // namespace

FLOOR_ENTRY(floor_hammer) {
    const double *o = cols[0], *h = cols[1], *l = cols[2], *c = cols[3];
    size_t i = 0;
    for (; i + W <= n; i += W) store(out + i, hammer(load(o + i), load(h + i), load(l + i), load(c + i)));
    // The last rows one a vector.
    for (; i < n; ++i) out[i] = hammer(splat(o[i]), splat(h[i]), splat(l[i]), splat(c[i]))[0];
}
