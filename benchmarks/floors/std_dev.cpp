// StdDev(p): sums of deviations and of their squares around an anchor, each
// (s - old) + new on its own chain, rebuilt exactly around the window mean
// every p values, with the spread guard; the variance's two divisions and
// the root a vector at a time beside the chains.
#include "floors.hpp"

using namespace floors;

namespace {

constexpr double TOLERANCE = 0x1p-26;
constexpr double DMAX = 1.7976931348623157e308;

struct Moments {
    const double* x;
    size_t n;
    double nf, ntol;
    double anchor = 0.0, s1 = 0.0, s2 = 0.0, floor = 0.0, last = 0.0;
    size_t since = 0, run = 0, bad = 0;
    bool idle = false;

    // Exact sums of the window ending at row i (m values) around its mean.
    void recentre(size_t i, size_t m) {
        const double* w = x + i + 1 - m;
        double mean = w[m - 1];
        if (run < m) {
            double s = 0.0;
            for (size_t k = 0; k < m; ++k) s = s + w[k];
            mean = s / static_cast<double>(m);
        }
        anchor = mean;
        double a = 0.0, b = 0.0;
        for (size_t k = 0; k < m; ++k) {
            const double e = w[k] - mean;
            a = a + e;
            b = b + e * e;
        }
        s1 = a;
        s2 = b;
        const double mf = static_cast<double>(m);
        floor = b * (mf * TOLERANCE);
        idle = b * mf - a * a < floor;
    }
    [[gnu::always_inline]] inline void push(size_t i) {
        const double v = x[i];
        run = (run != 0 && v == last) ? (run <= n ? run + 1 : run) : 1;
        last = v;
        if (i >= n) {
            const double d = x[i - n] - anchor;
            s1 = s1 - d;
            s2 = s2 - d * d;
        }
        if (i == 0) anchor = v;
        const double d = v - anchor;
        s1 = d + s1;
        s2 = d * d + s2;
        const double f = s2 * ntol;
        floor = f > floor ? f : floor;
        const size_t m = i + 1 < n ? i + 1 : n;
        if (++since >= n) [[unlikely]] {
            recentre(i, m);
            since = 0;
        }
        const double spread = s2 * nf - s1 * s1;
        if (!(spread >= floor && spread <= DMAX) || run == n) [[unlikely]] {
            // The guard's closer look.
            const bool finite = (s1 - s1) + (s2 - s2) == 0.0;
            bool due;
            if (!finite) {
                due = ++bad > n;
                if (due) bad = 0;
            } else {
                bad = 0;
                due = i + 1 >= n && (run == n || (!idle && spread < floor));
            }
            if (due) recentre(i, m);
        }
    }
};

}  // namespace

FLOOR_ENTRY(floor_std_dev) {
    const double* x = cols[0];
    const size_t p = static_cast<size_t>(par[0]);
    const double nf = static_cast<double>(p);
    Moments m{x, p, nf, nf * TOLERANCE};
    Stage<> S1, S2;
    S1.base = S2.base = p - 1;
    for (size_t i = 0; i + 1 < p; ++i) {
        m.push(i);
        out[i] = NaN;
    }
    const vd nv = splat(nf), zero = splat(0.0);
    auto root = [&](double a, double b) {
        const double m1 = a / nf, m2 = b / nf, v = m2 - m1 * m1;
        return std::sqrt(v > 0.0 ? v : 0.0);
    };
    lagged(
        p - 1, n,
        [&](size_t i) {
            m.push(i);
            S1[i] = m.s1;
            S2[i] = m.s2;
        },
        [&](size_t j) {
            const vd m1 = S1.at(j) / nv, m2 = S2.at(j) / nv, v = m2 - m1 * m1;
            store(out + j, vsqrt(v > zero ? v : zero));
        },
        [&](size_t j) { out[j] = root(S1[j], S2[j]); });
}
