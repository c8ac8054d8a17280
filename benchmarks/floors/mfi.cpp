// MFI(p) from a fresh object: the typical price ((h + l) + c) / 3, the flows
// and the index 100 - 100 / (P / N + 1) a vector at a time (three divisions
// a row), and the two window sums x + (S - old), rebuilt exactly (oldest
// first from -0.0) at every p-th flow. A rebuild does not depend on the sum
// before it, so four stretches from one rebuild to the next run side by side
// and the chains are only as long as a stretch. A sum whose window holds only
// zero flows is exactly 0.0: the nonzero flows of each window are counted
// beside the sums (a code per row, 1 for the positive side plus 2^32 for the
// negative), all in a ring of the last rows. The next block's columns are asked for while a block's sums run.
#include "floors.hpp"

using namespace floors;

namespace {
constexpr size_t B = 1024, R = 4096, M = R - 1;
constexpr std::uint64_t LOW = (std::uint64_t{1} << 32) - 1;
inline std::uint64_t nonzero(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    u <<= 1;
    return (u | (std::uint64_t{0} - u)) >> 63;
}
struct Sums {
    double u = -0.0, d = -0.0;
    std::uint64_t k = 0;
};
}  // namespace

FLOOR_ENTRY(floor_mfi) {
    const double *h = cols[0], *l = cols[1], *c = cols[2], *v = cols[3];
    const size_t p = static_cast<size_t>(par[0]);
    alignas(64) double up[R], dn[R], tpa[B + W], neg[B];
    double* const tp = tpa + W - 1;  // tp[1 + k] for row a + k, aligned
    std::uint64_t code[R];
    const vd three = splat(3.0), zero = splat(0.0), hundred = splat(100.0), one = splat(1.0);
    const vd fifty = splat(50.0);
    double prev = ((h[0] + l[0]) + c[0]) / 3.0;
    // Row r of the ring at (r - p) & M, so that a block never wraps it.
    auto at = [&](size_t r) { return (r - p) & M; };
    // Flows and codes of rows [a, a + m) into the ring.
    auto flows = [&](size_t a, size_t m) {
        tp[0] = prev;
        size_t k = 0;
        for (; k + W <= m; k += W)
            store(tp + 1 + k, ((load(h + a + k) + load(l + a + k)) + load(c + a + k)) / three);
        for (; k < m; ++k) tp[1 + k] = ((h[a + k] + l[a + k]) + c[a + k]) / 3.0;
        double *x = up + at(a), *y = dn + at(a);
        std::uint64_t* q = code + at(a);
        const vm one_up = vm{} + 1, one_down = vm{} + (std::int64_t{1} << 32);
        for (k = 0; k + W <= m; k += W) {
            const vd pt = load(tp + k), ct = load(tp + 1 + k), raw = load(v + a + k) * ct;
            const vd xv = pt < ct ? raw : zero, yv = ct < pt ? raw : zero;
            store(x + k, xv);
            store(y + k, yv);
            const vm cv = ((xv != zero) & one_up) + ((yv != zero) & one_down);
            std::memcpy(q + k, &cv, sizeof cv);
        }
        for (; k < m; ++k) {
            const double raw = v[a + k] * tp[1 + k];
            x[k] = tp[k] < tp[1 + k] ? raw : 0.0;
            y[k] = tp[1 + k] < tp[k] ? raw : 0.0;
            q[k] = nonzero(x[k]) + (nonzero(y[k]) << 32);
        }
        prev = tp[m];
    };
    auto index = [&](size_t a, size_t m) {
        size_t k = 0;
        for (; k + W <= m; k += W) {
            const vd pv = load(out + a + k), nv = load(neg + k);
            const vd ix = hundred - hundred / (pv / nv + one);
            store(out + a + k, nv != zero ? ix : (pv == zero ? fifty : hundred));
        }
        for (; k < m; ++k) {
            const double pv = out[a + k], nv = neg[k];
            out[a + k] = nv != 0.0 ? 100.0 - 100.0 / (pv / nv + 1.0) : (pv == 0.0 ? 50.0 : 100.0);
        }
    };
    auto put = [&](const Sums& z, size_t r, size_t a) {
        out[r] = z.u;
        neg[r - a] = z.d;
    };
    auto rebuild = [&](Sums& z, size_t r, size_t a) {
        z = Sums{};
        for (size_t w = r + 1 - p; w <= r; ++w) {
            z.u = z.u + up[at(w)];
            z.d = z.d + dn[at(w)];
            z.k += code[at(w)];
        }
        if ((z.k & LOW) == 0) z.u = 0.0;
        if ((z.k >> 32) == 0) z.d = 0.0;
        put(z, r, a);
    };
    auto run = [&](Sums& z, size_t r, size_t a) {
        const size_t now = at(r), old = at(r - p);
        z.u = up[now] + (z.u - up[old]);
        z.d = dn[now] + (z.d - dn[old]);
        z.k = (z.k + code[now]) - code[old];
        if ((z.k & LOW) == 0) z.u = 0.0;
        if ((z.k >> 32) == 0) z.d = 0.0;
        put(z, r, a);
        if ((r & 7) == 0) {
            __builtin_prefetch(h + r + B);
            __builtin_prefetch(l + r + B);
            __builtin_prefetch(c + r + B);
            __builtin_prefetch(v + r + B);
        }
    };
    for (size_t i = 0; i < p && i < n; ++i) out[i] = NaN;
    // Rows 1 .. p - 1 fill the window; row p is the first rebuild.
    if (n > 1) flows(1, (p < n ? p : n) - 1);
    Sums z;
    size_t phase = 0;  // rows since the last rebuild row, 0 at one
    for (size_t a = p; a < n; a += B) {
        const size_t m = n - a < B ? n - a : B;
        flows(a, m);
        size_t k = 0;
        auto one = [&](size_t r) {
            if (phase == 0) rebuild(z, r, a);
            else run(z, r, a);
            phase = phase + 1 == p ? 0 : phase + 1;
        };
        for (; k < m && phase != 0; ++k) one(a + k);
        for (; k + 4 * p <= m; k += 4 * p) {
            Sums z0, z1, z2, z3;
            const size_t r = a + k;
            rebuild(z0, r, a);
            rebuild(z1, r + p, a);
            rebuild(z2, r + 2 * p, a);
            rebuild(z3, r + 3 * p, a);
            for (size_t t = 1; t < p; ++t) {
                run(z0, r + t, a);
                run(z1, r + p + t, a);
                run(z2, r + 2 * p + t, a);
                run(z3, r + 3 * p + t, a);
            }
            z = z3;
        }
        for (; k < m; ++k) one(a + k);
        index(a, m);
    }
}
