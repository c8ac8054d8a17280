// MACDEXT with its default simple means: the fast and slow running sums
// x + (s - old) on their own chains, the MACD line f / pf - s / ps a vector
// at a time LAG rows behind, the signal's running sum over the line 2 LAG
// behind, its mean and the rows 3 LAG behind; each sum re-summed oldest first
// every 16 p of its values.
#include <vector>

#include "floors.hpp"

using namespace floors;

namespace {

// Four lanes at the most: beside scalar chains this processor's 512-bit
// vectors cost more than they save.
constexpr size_t L = W < 4 ? W : 4;
typedef double vl __attribute__((vector_size(L * 8)));
inline vl at(double& p) { vl v; std::memcpy(&v, &p, sizeof v); return v; }
inline void put(double& p, vl v) { std::memcpy(&p, &v, sizeof v); }

// The running simple mean's step, the fill and the re-sums included.
struct Mean {
    std::vector<double> ring;
    size_t p, head = 0, filled = 0, since = 0;
    double sum = 0.0;
    explicit Mean(size_t n) : ring(n, 0.0), p(n) {}
    bool step(double x) {
        if (filled == p) {
            const double old = ring[head];
            ring[head] = x;
            sum = x + (sum - old);
        } else {
            ring[head] = x;
            sum = x + sum;
            ++filled;
        }
        if (++head == p) head = 0;
        if (++since >= 16 * p) {
            double r = -0.0;
            for (size_t k = 0; k < p; ++k) r = r + ring[(head + k) % p];
            sum = r;
            since = 0;
        }
        return filled == p;
    }
    MeanChain chain() const { return MeanChain{p, 16 * p, 16 * p - since, sum}; }
};

}  // namespace

// par: fast, slow, signal.
FLOOR_ENTRY(floor_macdext) {
    const double* x = cols[0];
    const size_t fp = static_cast<size_t>(par[0]), sp = static_cast<size_t>(par[1]), gp = static_cast<size_t>(par[2]);
    const double ff = static_cast<double>(fp), sf = static_cast<double>(sp), gf = static_cast<double>(gp);
    Mean f(fp), s(sp), g(gp);
    Stage<> FS, SS, M, GS;
    std::vector<double> warm;  // the line's values of the warm-up rows
    size_t i = 0;
    for (; i < n; ++i) {
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = NaN;
        const bool a = f.step(x[i]), b = s.step(x[i]);
        if (!(a && b)) continue;
        const double m = f.sum / ff - s.sum / sf;
        warm.resize(i + 1);
        warm[i] = m;
        if (!g.step(m)) continue;
        const double v = g.sum / gf;
        out[3 * i] = m;
        out[3 * i + 1] = v;
        out[3 * i + 2] = m - v;
        ++i;
        break;
    }
    // The ring's base only fixes where vectors fall: rows from i in steps of W.
    FS.base = SS.base = M.base = GS.base = i % W;
    for (size_t r = i > gp ? i - gp : 0; r < i; ++r) M[r] = warm[r];
    MeanChain fc = f.chain(), sc = s.chain(), gc = g.chain();
    const vl fv = vl{} + ff, sv = vl{} + sf, gv = vl{} + gf;
    lagged2(
        i, n,
        [&](size_t r) {
            FS[r] = fc.step(x[r], x[r - fp], [&](size_t k) { return x[r + 1 - fp + k]; });
            SS[r] = sc.step(x[r], x[r - sp], [&](size_t k) { return x[r + 1 - sp + k]; });
        },
        [&](size_t j) {
            for (size_t h = j; h < j + W; h += L) put(M[h], at(FS[h]) / fv - at(SS[h]) / sv);
        },
        [&](size_t j) { M[j] = FS[j] / ff - SS[j] / sf; },
        [&](size_t r) { GS[r] = gc.step(M[r], M[r - gp], [&](size_t k) { return M[r + 1 - gp + k]; }); },
        [&](size_t j) {
            for (size_t r = j; r < j + W; r += L) {
                const vl m = at(M[r]), v = at(GS[r]) / gv, h = m - v;
                for (size_t k = 0; k < L; ++k) {
                    out[3 * (r + k)] = m[k];
                    out[3 * (r + k) + 1] = v[k];
                    out[3 * (r + k) + 2] = h[k];
                }
            }
        },
        [&](size_t j) {
            const double m = M[j], v = GS[j] / gf;
            out[3 * j] = m;
            out[3 * j + 1] = v;
            out[3 * j + 2] = m - v;
        });
}
