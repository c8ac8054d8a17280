// ChaikinOscillator(fast, slow): the flows of ADL a vector at a time ahead
// of the chains: the line flow + line, then per average
// fma(alpha, line, (1 - alpha) * E), each product rounded first (a multiply
// and a fused multiply-add on every row), the output F - S beside them. The
// first slow rows seed both averages with their plain means.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_chaikin_oscillator) {
    const double *h = cols[0], *l = cols[1], *c = cols[2], *v = cols[3];
    const size_t fast = static_cast<size_t>(par[0]), slow = static_cast<size_t>(par[1]);
    const double fa = 2.0 / (static_cast<double>(fast) + 1.0), fb = 1.0 - fa;
    const double sa = 2.0 / (static_cast<double>(slow) + 1.0), sb = 1.0 - sa;
    double line = 0.0, fs = -0.0, ss = -0.0, fv = 0.0, sv = 0.0;
    const size_t seed = slow < n ? slow : n;
    for (size_t i = 0; i < seed; ++i) {
        line = money_flow(h[i], l[i], c[i], v[i]) + line;
        if (i < fast) {
            fs = line + fs;
            if (i + 1 == fast) fv = fs / static_cast<double>(fast);
        } else {
            fv = std::fma(fa, line, fb * fv);
        }
        ss = line + ss;
        if (i + 1 == slow) sv = ss / static_cast<double>(slow);
        out[i] = i + 1 == slow ? fv - sv : NaN;
    }
    const vd zero = splat(0.0);
    auto flows = [&](size_t j) {
        const vd hv = load(h + j), lv = load(l + j), cv = load(c + j), range = hv - lv;
        const vd f = ((cv - lv) - (hv - cv)) / range * load(v + j);
        store(out + j, range == zero ? zero : f);
    };
    auto chain = [&](size_t i) {
        line = out[i] + line;
        fv = std::fma(fa, line, fb * fv);
        sv = std::fma(sa, line, sb * sv);
        out[i] = fv - sv;
    };
    size_t f = seed, i = seed;
    for (; f + W <= n && f < seed + LAG; f += W) flows(f);
    for (; i + W <= n; i += W) {
        if (f + W <= n) {
            flows(f);
            f += W;
        }
        for (; f < i + W; ++f) out[f] = money_flow(h[f], l[f], c[f], v[f]);
        for (size_t k = 0; k < W; ++k) chain(i + k);
    }
    for (; f < n; ++f) out[f] = money_flow(h[f], l[f], c[f], v[f]);
    for (; i < n; ++i) chain(i);
}
