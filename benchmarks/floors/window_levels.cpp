// The levels read off window extremes: MurreyMathLines(p), DonchianStop(p)
// over highs and lows, MIDPOINT(p) and ROLLINGMINMAX(p) over one column of
// finite values. The window's maxima and minima by doubling spans over chunks
// that stay in the first-level cache; then, a vector of rows at a time, the
// nine levels k * ((hh - ll) * 0.125) + ll, k = 8 .. 0, the rows (ll, hh),
// the midpoint (hh + ll) * 0.5, or the scaling (x - ll) / (hh - ll) (0.5 for
// a flat window).
#include "floors.hpp"

using namespace floors;

namespace {

constexpr size_t C = 1024;  // output rows a chunk

// Rows [p - 1, n) in chunks: rows(e0, cnt, hh, ll) for the chunk's rows; the
// rows before, `width` NaN each.
template <class Rows>
void hl_chunks(const double* h, const double* l, size_t n, size_t p, size_t width, double* out, Rows&& rows) {
    static double BH[C + 65536], BL[C + 65536];
    for (size_t i = 0; i + 1 < p && i < n; ++i)
        for (size_t k = 0; k < width; ++k) out[width * i + k] = NaN;
    for (size_t e0 = p - 1; e0 < n; e0 += C) {
        const size_t cnt = n - e0 < C ? n - e0 : C;
        sliding_extreme<true>(h + e0 + 1 - p, cnt + p - 1, p, BH);
        sliding_extreme<false>(l + e0 + 1 - p, cnt + p - 1, p, BL);
        rows(e0, cnt, BH, BL);
    }
}

}  // namespace

FLOOR_ENTRY(floor_murrey_math_lines) {
    static double LV[9][C];
    hl_chunks(cols[0], cols[1], n, static_cast<size_t>(par[0]), 9, out,
              [&](size_t e0, size_t cnt, const double* hh, const double* ll) {
                  size_t j = 0;
                  for (; j + W <= cnt; j += W) {
                      const vd hi = load(hh + j), lo = load(ll + j), step = (hi - lo) * 0.125;
                      for (int k = 8; k >= 0; --k) store(LV[8 - k] + j, static_cast<double>(k) * step + lo);
                  }
                  for (; j < cnt; ++j) {
                      const double step = (hh[j] - ll[j]) * 0.125;
                      for (int k = 8; k >= 0; --k) LV[8 - k][j] = static_cast<double>(k) * step + ll[j];
                  }
                  for (j = 0; j < cnt; ++j)
                      for (size_t k = 0; k < 9; ++k) out[9 * (e0 + j) + k] = LV[k][j];
              });
}

FLOOR_ENTRY(floor_donchian_stop) {
    hl_chunks(cols[0], cols[1], n, static_cast<size_t>(par[0]), 2, out,
              [&](size_t e0, size_t cnt, const double* hh, const double* ll) {
                  for (size_t k = 0; k < cnt; ++k) {
                      out[2 * (e0 + k)] = ll[k];
                      out[2 * (e0 + k) + 1] = hh[k];
                  }
              });
}

FLOOR_ENTRY(floor_midpoint) {
    constexpr double HALF_MAX = 8.988465674311579e307;
    const vd hm = splat(HALF_MAX), half = splat(0.5);
    hl_chunks(cols[0], cols[0], n, static_cast<size_t>(par[0]), 1, out,
              [&](size_t e0, size_t cnt, const double* hh, const double* ll) {
                  size_t k = 0;
                  for (; k + W <= cnt; k += W) {
                      const vd a = load(hh + k), b = load(ll + k);
                      store(out + e0 + k, ((vabs(a) <= hm) & (vabs(b) <= hm)) ? (a + b) * half : a * half + b * half);
                  }
                  for (; k < cnt; ++k) {
                      const double a = hh[k], b = ll[k];
                      const bool small = std::fabs(a) <= HALF_MAX && std::fabs(b) <= HALF_MAX;
                      out[e0 + k] = small ? (a + b) * 0.5 : a * 0.5 + b * 0.5;
                  }
              });
}

FLOOR_ENTRY(floor_rollingminmax) {
    const double* x = cols[0];
    const vd zero = splat(0.0), half = splat(0.5);
    hl_chunks(x, x, n, static_cast<size_t>(par[0]), 1, out,
              [&](size_t e0, size_t cnt, const double* hh, const double* ll) {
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
