// ROC, ROCP, ROCR, ROCR100 and MOM: no chain; each row's formula against the
// value p rows earlier, a vector at a time (the division's throughput).
#include "floors.hpp"

using namespace floors;

namespace {

// The two callables must be the same formula in vector and scalar form, since only n, p and W
// decide which of them computes a row.
template <class V, class S>
void rate(const double* const* cols, size_t n, double* out, const double* par, V&& vec, S&& one) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    // This loop is not bounded by n, so out must hold at least p rows.
    for (size_t i = 0; i < p; ++i) out[i] = NaN;
    size_t i = p;
    // With p = 10, n = 17 and W = 4, rows 10 to 13 go through vec and rows 14 to 16 through one.
    for (; i + W <= n; i += W) store(out + i, vec(load(x + i), load(x + i - p)));
    for (; i < n; ++i) out[i] = one(x[i], x[i - p]);
}

const vd zero = splat(0.0), hundred = splat(100.0);

}  // namespace

FLOOR_ENTRY(floor_roc) {
    // The vector choice is made lane by lane: a lane with b = 0 takes 0 while its neighbours keep
    // their quotients. x = 110 against b = 100 gives 10.
    rate(cols, n, out, par, [](vd x, vd b) { return b == zero ? zero : ((x - b) / b) * hundred; },
         [](double x, double b) { return b == 0.0 ? 0.0 : ((x - b) / b) * 100.0; });
}

FLOOR_ENTRY(floor_rocp) {
    rate(cols, n, out, par, [](vd x, vd b) { return b == zero ? zero : (x - b) / b; },
         [](double x, double b) { return b == 0.0 ? 0.0 : (x - b) / b; });
}

FLOOR_ENTRY(floor_rocr) {
    rate(cols, n, out, par, [](vd x, vd b) { return b == zero ? zero : x / b; },
         [](double x, double b) { return b == 0.0 ? 0.0 : x / b; });
}

FLOOR_ENTRY(floor_rocr100) {
    rate(cols, n, out, par, [](vd x, vd b) { return b == zero ? zero : (x / b) * hundred; },
         [](double x, double b) { return b == 0.0 ? 0.0 : (x / b) * 100.0; });
}

FLOOR_ENTRY(floor_mom) {
    // Nothing is divided here, so a zero base needs no test.
    rate(cols, n, out, par, [](vd x, vd b) { return x - b; }, [](double x, double b) { return x - b; });
}
