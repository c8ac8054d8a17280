// MACDEXT with its default simple means: the fast and slow running sums
// x + (s - old) on their own chains, the MACD line f / pf - s / ps four rows
// at a time from them, the signal's running sum over the line on its chain,
// its mean four rows at a time, and the rows; each sum re-summed oldest first
// every 16 p of its values. Three divisions a row.
#include <vector>

#include "floors.hpp"

using namespace floors;

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double v4 __attribute__((vector_size(32)));
inline v4 four(double a, double b, double c, double d) { return v4{a, b, c, d}; }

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
};

}  // namespace

// par: fast, slow, signal.
FLOOR_ENTRY(floor_macdext) {
    const double* x = cols[0];
    const size_t fp = static_cast<size_t>(par[0]), sp = static_cast<size_t>(par[1]), gp = static_cast<size_t>(par[2]);
    const double ff = static_cast<double>(fp), sf = static_cast<double>(sp), gf = static_cast<double>(gp);
    Mean f(fp), s(sp), g(gp);
    size_t i = 0;
    for (; i < n; ++i) {
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = NaN;
        const bool a = f.step(x[i]), b = s.step(x[i]);
        if (!(a && b)) continue;
        const double m = f.sum / ff - s.sum / sf;
        if (!g.step(m)) continue;
        const double v = g.sum / gf;
        out[3 * i] = m;
        out[3 * i + 1] = v;
        out[3 * i + 2] = m - v;
        ++i;
        break;
    }
    // The fast and slow windows are the column's own from here (i >= sp).
    double fs = f.sum, ss = s.sum, gs = g.sum;
    size_t cf = f.since, cs = s.since, cg = g.since, hg = g.head;
    double* ring = g.ring.data();
    auto resum = [&](const double* w, size_t q) {
        double r = -0.0;
        for (size_t k = 0; k < q; ++k) r = r + w[k];
        return r;
    };
    auto means = [&](size_t r, double& a, double& b) {
        a = fs = x[r] + (fs - x[r - fp]);
        if (++cf == 16 * fp) [[unlikely]] {
            a = fs = resum(x + r + 1 - fp, fp);
            cf = 0;
        }
        b = ss = x[r] + (ss - x[r - sp]);
        if (++cs == 16 * sp) [[unlikely]] {
            b = ss = resum(x + r + 1 - sp, sp);
            cs = 0;
        }
    };
    auto signal = [&](double m) {
        const double old = ring[hg];
        ring[hg] = m;
        if (++hg == gp) hg = 0;
        gs = m + (gs - old);
        if (++cg == 16 * gp) [[unlikely]] {
            double r = -0.0;
            for (size_t k = 0; k < gp; ++k) r = r + ring[(hg + k) % gp];
            gs = r;
            cg = 0;
        }
        return gs;
    };
    for (; n - i >= 4; i += 4) {
        double a0, a1, a2, a3, b0, b1, b2, b3;
        means(i, a0, b0);
        means(i + 1, a1, b1);
        means(i + 2, a2, b2);
        means(i + 3, a3, b3);
        const v4 m = four(a0, a1, a2, a3) / ff - four(b0, b1, b2, b3) / sf;
        const double g0 = signal(m[0]), g1 = signal(m[1]), g2 = signal(m[2]), g3 = signal(m[3]);
        const v4 v = four(g0, g1, g2, g3) / gf, hv = m - v;
        for (size_t k = 0; k < 4; ++k) {
            out[3 * (i + k)] = m[k];
            out[3 * (i + k) + 1] = v[k];
            out[3 * (i + k) + 2] = hv[k];
        }
    }
    for (; i < n; ++i) {
        double a, b;
        means(i, a, b);
        const double m = a / ff - b / sf, v = signal(m) / gf;
        out[3 * i] = m;
        out[3 * i + 1] = v;
        out[3 * i + 2] = m - v;
    }
}
