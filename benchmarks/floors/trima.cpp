// TRIMA(p): a running mean (window p - p / 2) of the input, then a running
// mean (window p / 2 + 1) of those means; each sum a chain of two adds a row,
// the divisions a vector at a time beside them, the second chain LAG rows
// behind the first.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_trima) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const size_t a = p - p / 2, b = p / 2 + 1;
    const double af = static_cast<double>(a), bf = static_cast<double>(b);
    Stage<> S1, M;
    S1.base = M.base = p;
    for (size_t i = 0; i + 1 < p && i < n; ++i) out[i] = NaN;
    // Warm-up: the first mean fills on rows [0, a), the second on [a - 1, p).
    MeanChain m1{a, 16 * a, 15 * a, 0.0}, m2{b, 16 * b, 15 * b, 0.0};
    for (size_t i = 0; i < a; ++i) m1.s = x[i] + m1.s;
    M[a - 1] = m1.s / af;
    for (size_t i = a; i < p; ++i) M[i] = m1.step(x[i], x[i - a], [&](size_t k) { return x[i + 1 - a + k]; }) / af;
    for (size_t i = a - 1; i < p; ++i) m2.s = M[i] + m2.s;
    out[p - 1] = m2.s / bf;
    const vd av = splat(af), bv = splat(bf);
    lagged2(
        p, n, [&](size_t i) { S1[i] = m1.step(x[i], x[i - a], [&](size_t k) { return x[i + 1 - a + k]; }); },
        [&](size_t j) { store(&M[j], S1.at(j) / av); }, [&](size_t j) { M[j] = S1[j] / af; },
        [&](size_t i) { out[i] = m2.step(M[i], M[i - b], [&](size_t k) { return M[i + 1 - b + k]; }); },
        [&](size_t j) { store(out + j, load(out + j) / bv); }, [&](size_t j) { out[j] = out[j] / bf; });
}
