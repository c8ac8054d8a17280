// The window-extreme classes: WilliamsR(p), Stochastic(k, d), Donchian(p) and
// Aroon(p). Window maxima and minima (and, for Aroon, where the newest of
// them sits) by doubling spans over chunks that stay in the first-level
// cache, the formulas a vector at a time; Stochastic's %D is a running mean
// of %K, a chain of two adds a row.
#include "floors.hpp"

using namespace floors;

namespace {

constexpr size_t C = 1024;  // output rows a chunk
// The chunk buffers are static: the floors run on one thread.

// Chunks of output rows [e0, e0 + cnt) from `first`; body(e0, cnt, k0, m)
// with the chunk's first window start k0 and its m input rows.
template <class Body>
void chunks(size_t first, size_t w, size_t n, Body&& body) {
    for (size_t e0 = first; e0 < n; e0 += C) {
        const size_t cnt = n - e0 < C ? n - e0 : C;
        body(e0, cnt, e0 + 1 - w, cnt + w - 1);
    }
}

// Window extremes with the position of the newest extreme (ties go to the
// newer bar): val[k], at[k] for the window x[k .. k + w), positions counted
// from x; in place by doubling spans.
template <bool High>
void sliding_newest(const double* x, size_t m, size_t w, double* val, double* at) {
    auto newer = [](vd o, vd nw) { return High ? nw >= o : nw <= o; };
    auto newer1 = [](double o, double nw) { return High ? nw >= o : nw <= o; };
    {
        const size_t cnt = m - 1;
        size_t k = 0;
        vd ko = iota(0.0);
        for (; k + W <= cnt; k += W, ko += static_cast<double>(W)) {
            const vd o = load(x + k), nw = load(x + k + 1);
            const vm t = newer(o, nw);
            store(val + k, t ? nw : o);
            store(at + k, t ? ko + 1.0 : ko);
        }
        for (; k < cnt; ++k) {
            const bool t = newer1(x[k], x[k + 1]);
            val[k] = t ? x[k + 1] : x[k];
            at[k] = static_cast<double>(t ? k + 1 : k);
        }
    }
    auto level = [&](size_t off, size_t cnt) {
        size_t k = 0;
        for (; k + W <= cnt; k += W) {
            const vd o = load(val + k), nw = load(val + k + off), io = load(at + k), in = load(at + k + off);
            const vm t = newer(o, nw);
            store(val + k, t ? nw : o);
            store(at + k, t ? in : io);
        }
        for (; k < cnt; ++k) {
            const bool t = newer1(val[k], val[k + off]);
            val[k] = t ? val[k + off] : val[k];
            at[k] = t ? at[k + off] : at[k];
        }
    };
    size_t span = 2;
    for (; 2 * span <= w; span *= 2) level(span, m + 1 - 2 * span);
    if (span < w) level(w - span, m + 1 - w);
}

}  // namespace

FLOOR_ENTRY(floor_williams_r) {
    const double *h = cols[0], *l = cols[1], *c = cols[2];
    const size_t p = static_cast<size_t>(par[0]);
    static double BH[C + 4096], BL[C + 4096];
    for (size_t i = 0; i + 1 < p && i < n; ++i) out[i] = NaN;
    const vd zero = splat(0.0), m50 = splat(-50.0), m100 = splat(-100.0);
    chunks(p - 1, p, n, [&](size_t e0, size_t cnt, size_t k0, size_t m) {
        sliding_extreme<true>(h + k0, m, p, BH);
        sliding_extreme<false>(l + k0, m, p, BL);
        size_t k = 0;
        for (; k + W <= cnt; k += W) {
            const vd hh = load(BH + k), ll = load(BL + k), range = hh - ll;
            store(out + e0 + k, range == zero ? m50 : ((hh - load(c + e0 + k)) * m100) / range);
        }
        for (; k < cnt; ++k) {
            const double range = BH[k] - BL[k];
            out[e0 + k] = range == 0.0 ? -50.0 : ((BH[k] - c[e0 + k]) * -100.0) / range;
        }
    });
}

FLOOR_ENTRY(floor_aroon) {
    const double *h = cols[0], *l = cols[1];
    const size_t p = static_cast<size_t>(par[0]), w = p + 1;
    const double pf = static_cast<double>(p);
    static double VH[C + 4096], AH[C + 4096], VL[C + 4096], AL[C + 4096], U[C], D[C];
    for (size_t i = 0; i < p && i < n; ++i) out[2 * i] = out[2 * i + 1] = NaN;
    const vd hundred = splat(100.0), pv = splat(pf);
    chunks(p, w, n, [&](size_t e0, size_t cnt, size_t k0, size_t m) {
        sliding_newest<true>(h + k0, m, w, VH, AH);
        sliding_newest<false>(l + k0, m, w, VL, AL);
        size_t k = 0;
        vd kv = iota(0.0);
        for (; k + W <= cnt; k += W, kv += static_cast<double>(W)) {
            store(U + k, ((load(AH + k) - kv) * hundred) / pv);
            store(D + k, ((load(AL + k) - kv) * hundred) / pv);
        }
        for (; k < cnt; ++k) {
            U[k] = ((AH[k] - static_cast<double>(k)) * 100.0) / pf;
            D[k] = ((AL[k] - static_cast<double>(k)) * 100.0) / pf;
        }
        for (k = 0; k < cnt; ++k) {
            out[2 * (e0 + k)] = U[k];
            out[2 * (e0 + k) + 1] = D[k];
        }
    });
}

FLOOR_ENTRY(floor_donchian) {
    const double *h = cols[0], *l = cols[1];
    const size_t p = static_cast<size_t>(par[0]);
    static double BH[C + 4096], BL[C + 4096], M[C];
    constexpr double HALF_MAX = 8.988465674311579e307;
    for (size_t i = 0; i + 1 < p && i < n; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = NaN;
    const vd hm = splat(HALF_MAX), half = splat(0.5);
    chunks(p - 1, p, n, [&](size_t e0, size_t cnt, size_t k0, size_t m) {
        sliding_extreme<true>(h + k0, m, p, BH);
        sliding_extreme<false>(l + k0, m, p, BL);
        size_t k = 0;
        for (; k + W <= cnt; k += W) {
            const vd a = load(BH + k), b = load(BL + k);
            store(M + k, ((vabs(a) <= hm) & (vabs(b) <= hm)) ? (a + b) * half : a * half + b * half);
        }
        for (; k < cnt; ++k) {
            const double a = BH[k], b = BL[k];
            M[k] = (std::fabs(a) <= HALF_MAX && std::fabs(b) <= HALF_MAX) ? (a + b) * 0.5 : a * 0.5 + b * 0.5;
        }
        for (k = 0; k < cnt; ++k) {
            out[3 * (e0 + k)] = BH[k];
            out[3 * (e0 + k) + 1] = M[k];
            out[3 * (e0 + k) + 2] = BL[k];
        }
    });
}

FLOOR_ENTRY(floor_stochastic) {
    const double *h = cols[0], *l = cols[1], *c = cols[2];
    const size_t p = static_cast<size_t>(par[0]), q = static_cast<size_t>(par[1]);
    static double BH[C + 4096], BL[C + 4096], KB[C + 4096], S[C];
    const double qf = static_cast<double>(q);
    for (size_t i = 0; i + 1 < p && i < n; ++i) out[2 * i] = out[2 * i + 1] = NaN;
    const vd zero = splat(0.0), fifty = splat(50.0), hundred = splat(100.0), qv = splat(qf);
    MeanChain d{q, 16 * q, 15 * q, 0.0};
    size_t seen = 0;  // %K values so far
    chunks(p - 1, p, n, [&](size_t e0, size_t cnt, size_t k0, size_t m) {
        sliding_extreme<true>(h + k0, m, p, BH);
        sliding_extreme<false>(l + k0, m, p, BL);
        double* K = KB + q;  // the q values before the chunk sit in front
        size_t k = 0;
        for (; k + W <= cnt; k += W) {
            const vd hh = load(BH + k), ll = load(BL + k), range = hh - ll;
            store(K + k, range == zero ? fifty : ((load(c + e0 + k) - ll) * hundred) / range);
        }
        for (; k < cnt; ++k) {
            const double range = BH[k] - BL[k];
            K[k] = range == 0.0 ? 50.0 : ((c[e0 + k] - BL[k]) * 100.0) / range;
        }
        k = 0;
        for (; seen < q && k < cnt; ++k, ++seen) {
            d.s = K[k] + d.s;
            S[k] = seen + 1 == q ? d.s : NaN;
        }
        for (; k < cnt; ++k) S[k] = d.step(K[k], K[k - q], [&](size_t t) { return K[k + 1 - q + t]; });
        for (k = 0; k + W <= cnt; k += W) store(S + k, load(S + k) / qv);
        for (; k < cnt; ++k) S[k] = S[k] / qf;
        for (k = 0; k < cnt; ++k) {
            const double dv = S[k];
            out[2 * (e0 + k)] = dv == dv ? K[k] : NaN;
            out[2 * (e0 + k) + 1] = dv;
        }
        std::memmove(KB, K + cnt - q, q * sizeof(double));
    });
}
