// CMO(p): the gain and loss sums, each (s - old) + new on its own chain
// (never re-summed: the sums' check every 16 laps sits beside the chains), a
// sum whose window holds no gain (or no loss) set to zero, as the class's
// sums are (a rare branch; the last rows with one are kept beside the
// chains); 100 (g - l) / (g + l) a vector at a time beside them, 100 or
// -100 where one sum is zero.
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
    // The last rows with a gain and with a loss (0: none yet): a window
    // ending at row i holds none where that row is p or more rows back.
    size_t rg = 0, rl = 0;
    // r, or i where the part is a gain (or loss): no branch (the signs of
    // the changes are unpredictable; the empty asm keeps the compiler from
    // making one of the mask).
    auto mark = [](size_t r, size_t i, double part) {
        size_t m = size_t{0} - size_t{part > 0.0};
        __asm__("" : "+r"(m));
        return r ^ ((r ^ i) & m);
    };
    double g = 0.0, l = 0.0;
    out[0] = NaN;
    for (size_t i = 1; i <= p; ++i) {
        const double up = gain(i), down = loss(i);
        rg = mark(rg, i, up);
        rl = mark(rl, i, down);
        g = i - rg >= p ? 0.0 : g + up;
        l = i - rl >= p ? 0.0 : l + down;
        out[i] = NaN;
    }
    Stage<> G, L;
    G.base = L.base = p + 1;
    const vd zero = splat(0.0), hundred = splat(100.0);
    // A window of gains only answers 100, of losses only -100 (the plain
    // quotient may round off it).
    auto value = [&](double gg, double ll) {
        const double t = gg + ll;
        if (t == 0.0) return 0.0;
        if (ll == 0.0) return 100.0;
        if (gg == 0.0) return -100.0;
        return ((gg - ll) * 100.0) / t;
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
            rg = mark(rg, i, up);
            rl = mark(rl, i, down);
            g = (g - GN[i - p]) + up;
            l = (l - LS[i - p]) + down;
            if (i - rg >= p) [[unlikely]]
                g = 0.0;
            if (i - rl >= p) [[unlikely]]
                l = 0.0;
            G[i] = g;
            L[i] = l;
        },
        [&](size_t j) {
            const vd gv = load(&G[j]), lv = load(&L[j]), t = gv + lv;
            const vd q = ((gv - lv) * hundred) / t;
            store(out + j, t == zero ? zero : lv == zero ? hundred : gv == zero ? -hundred : q);
        },
        [&](size_t j) { out[j] = value(G[j], L[j]); });
}
