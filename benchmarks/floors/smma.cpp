// SMMA(p): the seed mean from +0.0, then (x + (p - 1) v) / p on the chain:
// a multiply, an add and a division a row.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_smma) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const double pf = static_cast<double>(p), pm1 = pf - 1.0;
    double s = 0.0;
    for (size_t i = 0; i < p; ++i) {
        s = s + x[i];
        out[i] = NaN;
    }
    double v = s / pf;
    out[p - 1] = v;
    for (size_t i = p; i < n; ++i) {
        v = (x[i] + pm1 * v) / pf;
        out[i] = v;
    }
}
