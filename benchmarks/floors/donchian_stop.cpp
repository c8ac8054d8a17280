// DonchianStop(p): the rows (lowest low, highest high) of the last p bars,
// window minima and maxima by doubling spans over chunks that stay in the
// first-level cache.
#include "floors.hpp"

using namespace floors;

namespace {
constexpr size_t C = 1024;  // output rows a chunk
}  // namespace

FLOOR_ENTRY(floor_donchian_stop) {
    const double *h = cols[0], *l = cols[1];
    const size_t p = static_cast<size_t>(par[0]);
    static double BH[C + 65536], BL[C + 65536];
    for (size_t i = 0; i + 1 < p && i < n; ++i) out[2 * i] = out[2 * i + 1] = NaN;
    for (size_t e0 = p - 1; e0 < n; e0 += C) {
        const size_t cnt = n - e0 < C ? n - e0 : C;
        sliding_extreme<true>(h + e0 + 1 - p, cnt + p - 1, p, BH);
        sliding_extreme<false>(l + e0 + 1 - p, cnt + p - 1, p, BL);
        for (size_t k = 0; k < cnt; ++k) {
            out[2 * (e0 + k)] = BL[k];
            out[2 * (e0 + k) + 1] = BH[k];
        }
    }
}
