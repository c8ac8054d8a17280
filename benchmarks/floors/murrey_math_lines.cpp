// MurreyMathLines(p): the window's highest high and lowest low by doubling
// spans, then the nine levels k * ((hh - ll) * 0.125) + ll, k = 8 .. 0, a
// vector of rows at a time.
#include "floors.hpp"

using namespace floors;

namespace {
constexpr size_t C = 1024;  // output rows a chunk
}  // namespace

FLOOR_ENTRY(floor_murrey_math_lines) {
    const double *h = cols[0], *l = cols[1];
    const size_t p = static_cast<size_t>(par[0]);
    static double BH[C + 65536], BL[C + 65536], LV[9][C];
    for (size_t i = 0; i + 1 < p && i < n; ++i)
        for (size_t k = 0; k < 9; ++k) out[9 * i + k] = NaN;
    for (size_t e0 = p - 1; e0 < n; e0 += C) {
        const size_t cnt = n - e0 < C ? n - e0 : C;
        sliding_extreme<true>(h + e0 + 1 - p, cnt + p - 1, p, BH);
        sliding_extreme<false>(l + e0 + 1 - p, cnt + p - 1, p, BL);
        size_t j = 0;
        for (; j + W <= cnt; j += W) {
            const vd hi = load(BH + j), lo = load(BL + j), step = (hi - lo) * 0.125;
            for (int k = 8; k >= 0; --k) store(LV[8 - k] + j, static_cast<double>(k) * step + lo);
        }
        for (; j < cnt; ++j) {
            const double step = (BH[j] - BL[j]) * 0.125;
            for (int k = 8; k >= 0; --k) LV[8 - k][j] = static_cast<double>(k) * step + BL[j];
        }
        for (j = 0; j < cnt; ++j)
            for (size_t k = 0; k < 9; ++k) out[9 * (e0 + j) + k] = LV[k][j];
    }
}
