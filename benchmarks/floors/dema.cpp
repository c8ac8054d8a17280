// The chained exponential averages: DEMA(p), TEMA(p) and T3(p, v). Each
// average is fma(alpha, in, (1 - alpha) * v) on a chain of its own, fed the
// one before it; the seeds run as the steps run them. DEMA and TEMA form
// their answer on the way; T3's weighted sum of four stages runs a vector at
// a time beside the chains (of at most four lanes: a 512-bit one beside
// scalar chains would take a port from them).
#include "floors.hpp"

using namespace floors;

namespace {

constexpr size_t Q = W < 4 ? W : 4;
typedef double vq __attribute__((vector_size(Q * 8)));

// K averages in a chain through their seeds, row by row as the steps take
// them; answers the row after the one that seeds the last average (every
// output before it NaN), e[] holding the averages, or 0 when the column
// is too short to seed it.
template <size_t K>
size_t warm(const double* x, size_t n, size_t p, double a, double d, double (&e)[K], double* out) {
    double sum[K];
    size_t count[K] = {};
    for (size_t k = 0; k < K; ++k) sum[k] = -0.0;
    for (size_t i = 0; i < n; ++i) {
        out[i] = NaN;
        double in = x[i];
        for (size_t k = 0; k < K; ++k) {
            if (count[k] == p) {
                in = e[k] = std::fma(a, in, d * e[k]);
                continue;
            }
            sum[k] = in + sum[k];
            if (++count[k] < p) break;
            in = e[k] = sum[k] / static_cast<double>(p);
            if (k + 1 == K) return i + 1;
        }
    }
    return 0;
}

// DEMA's two or TEMA's three averages in a chain from x, each row's answer
// combine(e1, e2, e3) of them (e3 is e2 for two), from the row that seeds
// the last one.
template <size_t K, class Combine>
    requires(K == 2 || K == 3)
void chained(const double* x, size_t n, const double* par, double* out, Combine&& combine) {
    const size_t p = static_cast<size_t>(par[0]);
    const double a = 2.0 / (static_cast<double>(p) + 1.0), d = 1.0 - a;
    double e[K] = {};
    const size_t from = warm(x, n, p, a, d, e, out);
    if (from == 0) return;
    double e1 = e[0], e2 = e[1], e3 = e[K - 1];
    out[from - 1] = combine(e1, e2, e3);
    for (size_t i = from; i < n; ++i) {
        e1 = std::fma(a, x[i], d * e1);
        e2 = std::fma(a, e1, d * e2);
        if constexpr (K == 3) e3 = std::fma(a, e2, d * e3);
        out[i] = combine(e1, e2, e3);
    }
}

}  // namespace

FLOOR_ENTRY(floor_dema) {
    chained<2>(cols[0], n, par, out, [](double e1, double e2, double) { return (e1 + e1) - e2; });
}

FLOOR_ENTRY(floor_tema) {
    chained<3>(cols[0], n, par, out, [](double e1, double e2, double e3) { return (e1 * 3.0 - e2 * 3.0) + e3; });
}

FLOOR_ENTRY(floor_t3) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const double v = par[1];
    const double a = 2.0 / (static_cast<double>(p) + 1.0), d = 1.0 - a;
    const double v2 = v * v, v3 = (v * v) * v;
    const double c1 = -v3, c2 = v2 * 3.0 + v3 * 3.0, c3 = ((-6.0 * v2) - 3.0 * v) - v3 * 3.0,
                 c4 = ((3.0 * v + 1.0) + v3) + v2 * 3.0;
    double e[6] = {};
    const size_t from = warm(x, n, p, a, d, e, out);
    if (from == 0) return;
    out[from - 1] = ((c2 * e[4] + c1 * e[5]) + c3 * e[3]) + c4 * e[2];
    Stage<> E3, E4, E5, E6;
    E3.base = E4.base = E5.base = E6.base = from;
    double e1 = e[0], e2 = e[1], e3 = e[2], e4 = e[3], e5 = e[4], e6 = e[5];
    const vq w1 = vq{} + c1, w2 = vq{} + c2, w3 = vq{} + c3, w4 = vq{} + c4;
    lagged(
        from, n,
        [&](size_t i) {
            e1 = std::fma(a, x[i], d * e1);
            e2 = std::fma(a, e1, d * e2);
            E3[i] = e3 = std::fma(a, e2, d * e3);
            E4[i] = e4 = std::fma(a, e3, d * e4);
            E5[i] = e5 = std::fma(a, e4, d * e5);
            E6[i] = e6 = std::fma(a, e5, d * e6);
        },
        [&](size_t j) {
            for (size_t h = j; h < j + W; h += Q) {
                vq a3, a4, a5, a6;
                std::memcpy(&a3, &E3[h], sizeof a3);
                std::memcpy(&a4, &E4[h], sizeof a4);
                std::memcpy(&a5, &E5[h], sizeof a5);
                std::memcpy(&a6, &E6[h], sizeof a6);
                const vq r = ((w2 * a5 + w1 * a6) + w3 * a4) + w4 * a3;
                std::memcpy(out + h, &r, sizeof r);
            }
        },
        [&](size_t j) { out[j] = ((c2 * E5[j] + c1 * E6[j]) + c3 * E4[j]) + c4 * E3[j]; });
}
