// MIDPOINT(p) and ROLLINGMINMAX(p) over finite values: the window maxima and
// minima by doubling spans over chunks that stay in the first-level cache,
// then the midpoint (hh + ll) * 0.5, or the scaling (x - ll) / (hh - ll)
// (0.5 for a flat window), a vector of rows at a time.
#include "floors.hpp"

using namespace floors;

namespace {

constexpr size_t C = 1024;  // output rows a chunk

// Rows [p - 1, n) in chunks: row(e0, cnt, hh, ll) for the chunk's rows.
template <class Rows>
void value_chunks(const double* x, size_t n, size_t p, double* out, Rows&& rows) {
    static double BH[C + 65536], BL[C + 65536];
    for (size_t i = 0; i + 1 < p && i < n; ++i) out[i] = NaN;
    for (size_t e0 = p - 1; e0 < n; e0 += C) {
        const size_t cnt = n - e0 < C ? n - e0 : C;
        sliding_extreme<true>(x + e0 + 1 - p, cnt + p - 1, p, BH);
        sliding_extreme<false>(x + e0 + 1 - p, cnt + p - 1, p, BL);
        rows(e0, cnt, BH, BL);
    }
}

}  // namespace

FLOOR_ENTRY(floor_midpoint) {
    constexpr double HALF_MAX = 8.988465674311579e307;
    const vd hm = splat(HALF_MAX), half = splat(0.5);
    value_chunks(cols[0], n, static_cast<size_t>(par[0]), out, [&](size_t e0, size_t cnt, const double* hh,
                                                                   const double* ll) {
        size_t k = 0;
        for (; k + W <= cnt; k += W) {
            const vd a = load(hh + k), b = load(ll + k);
            store(out + e0 + k, ((vabs(a) <= hm) & (vabs(b) <= hm)) ? (a + b) * half : a * half + b * half);
        }
        for (; k < cnt; ++k) {
            const double a = hh[k], b = ll[k];
            out[e0 + k] = (std::fabs(a) <= HALF_MAX && std::fabs(b) <= HALF_MAX) ? (a + b) * 0.5 : a * 0.5 + b * 0.5;
        }
    });
}

FLOOR_ENTRY(floor_rollingminmax) {
    const double* x = cols[0];
    const vd zero = splat(0.0), half = splat(0.5);
    value_chunks(x, n, static_cast<size_t>(par[0]), out, [&](size_t e0, size_t cnt, const double* hh,
                                                             const double* ll) {
        size_t k = 0;
        for (; k + W <= cnt; k += W) {
            const vd range = load(hh + k) - load(ll + k);
            store(out + e0 + k, range > zero ? (load(x + e0 + k) - load(ll + k)) / range : half);
        }
        for (; k < cnt; ++k) {
            const double range = hh[k] - ll[k];
            out[e0 + k] = range > 0.0 ? (x[e0 + k] - ll[k]) / range : 0.5;
        }
    });
}
