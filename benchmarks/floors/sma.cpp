// SMA(p): the running sum x + (s - old), re-summed every 16 p values; the
// division by p off the chain, a vector at a time.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_sma) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const double pf = static_cast<double>(p);
    double s = 0.0;
    for (size_t i = 0; i < p; ++i) {
        s = x[i] + s;
        out[i] = NaN;
    }
    out[p - 1] = s / pf;
    MeanChain m{p, 16 * p, 15 * p, s};
    const vd pv = splat(pf);
    lagged(
        p, n, [&](size_t i) { out[i] = m.step(x[i], x[i - p], [&](size_t k) { return x[i + 1 - p + k]; }); },
        [&](size_t j) { store(out + j, load(out + j) / pv); }, [&](size_t j) { out[j] = out[j] / pf; });
}
