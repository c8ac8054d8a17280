// OBV: each row's move (+volume on an up-close, -volume on a down-close,
// else +0.0) a vector at a time, LAG rows ahead of the line's chain
// line + move; the first row has no move.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_obv) {
    const double *c = cols[0], *v = cols[1];
    if (n == 0) return;
    const vd zero = splat(0.0);
    auto moves = [&](size_t j) {
        const vd cv = load(c + j), pv = load(c + j - 1), vv = load(v + j);
        store(out + j, (cv > pv ? vv : zero) + (cv < pv ? -vv : zero));
    };
    auto move1 = [&](size_t j) { out[j] = (c[j] > c[j - 1] ? v[j] : 0.0) + (c[j] < c[j - 1] ? -v[j] : 0.0); };
    out[0] = 0.0;
    size_t f = 1, i = 1;
    for (; f + W <= n && f < 1 + LAG; f += W) moves(f);
    double line = 0.0;
    for (; i + W <= n; i += W) {
        if (f + W <= n) {
            moves(f);
            f += W;
        }
        for (; f < i + W; ++f) move1(f);
        for (size_t k = 0; k < W; ++k) out[i + k] = line = line + out[i + k];
    }
    for (; f < n; ++f) move1(f);
    for (; i < n; ++i) out[i] = line = line + out[i];
}
