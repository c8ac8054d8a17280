// CMO(p): the gain and loss sums, each (s - old) + new on its own chain
// (never re-summed); 100 (g - l) / (g + l) a vector at a time beside them.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_cmo) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    auto gain = [&](size_t i) {
        const double d = x[i] - x[i - 1];
        return positive_part(d);
    };
    auto loss = [&](size_t i) {
        const double d = x[i] - x[i - 1];
        return positive_part(-d);
    };
    double g = 0.0, l = 0.0;
    out[0] = NaN;
    for (size_t i = 1; i <= p; ++i) {
        g = g + gain(i);
        l = l + loss(i);
        out[i] = NaN;
    }
    Stage<> G, L;
    G.base = L.base = p + 1;
    const vd zero = splat(0.0), hundred = splat(100.0);
    auto value = [&](double gg, double ll) {
        const double t = gg + ll;
        return t == 0.0 ? 0.0 : ((gg - ll) * 100.0) / t;
    };
    out[p] = value(g, l);
    // The gains and losses of the last rows, for the ones leaving the window.
    Stage<> GN, LS;
    GN.base = LS.base = p + 1;
    for (size_t i = 1; i <= p; ++i) {
        GN[i] = gain(i);
        LS[i] = loss(i);
    }
    double prev = x[p];
    lagged(
        p + 1, n,
        [&](size_t i) {
            const double d = x[i] - prev;
            prev = x[i];
            const double up = positive_part(d), down = positive_part(-d);
            GN[i] = up;
            LS[i] = down;
            g = (g - GN[i - p]) + up;
            l = (l - LS[i - p]) + down;
            G[i] = g;
            L[i] = l;
        },
        [&](size_t j) {
            const vd gv = load(&G[j]), lv = load(&L[j]), t = gv + lv;
            store(out + j, t == zero ? zero : ((gv - lv) * hundred) / t);
        },
        [&](size_t j) { out[j] = value(G[j], L[j]); });
}
