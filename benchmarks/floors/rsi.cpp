// RSI(p): the seed means of the first p gains and losses, then the Wilder
// averages fma(avg, p - 1, change) * (1 / p), each on its own chain; the
// answer (g * 100) / (g + l), 50 where flat, a vector at a time beside them
// (of at most four lanes: a 512-bit one beside the scalar chains would take
// a port from them).
#include "floors.hpp"

using namespace floors;

namespace {
constexpr size_t Q = W < 4 ? W : 4;
typedef double vq __attribute__((vector_size(Q * 8)));
}  // namespace

FLOOR_ENTRY(floor_rsi) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const double pf = static_cast<double>(p), pm1 = static_cast<double>(p - 1), inv = 1.0 / pf;
    auto value = [](double g, double l) {
        const double t = g + l;
        return t == 0.0 ? 50.0 : (g * 100.0) / t;
    };
    double gs = 0.0, ls = 0.0;
    for (size_t i = 0; i < p; ++i) out[i] = NaN;
    for (size_t i = 1; i <= p; ++i) {
        const double c = x[i] - x[i - 1];
        gs = gs + positive_part(c);
        ls = ls + positive_part(-c);
    }
    double g = gs / pf, l = ls / pf, prev = x[p];
    out[p] = value(g, l);
    Stage<> G, L;
    G.base = L.base = p + 1;
    const vq zero = vq{} + 0.0, fifty = zero + 50.0, hundred = zero + 100.0;
    lagged(
        p + 1, n,
        [&](size_t i) {
            const double c = x[i] - prev;
            prev = x[i];
            G[i] = g = std::fma(g, pm1, positive_part(c)) * inv;
            L[i] = l = std::fma(l, pm1, positive_part(-c)) * inv;
        },
        [&](size_t j) {
            for (size_t h = j; h < j + W; h += Q) {
                vq gv, lv;
                std::memcpy(&gv, &G[h], sizeof gv);
                std::memcpy(&lv, &L[h], sizeof lv);
                const vq t = gv + lv, r = t == zero ? fifty : (gv * hundred) / t;
                std::memcpy(out + h, &r, sizeof r);
            }
        },
        [&](size_t j) { out[j] = value(G[j], L[j]); });
}
