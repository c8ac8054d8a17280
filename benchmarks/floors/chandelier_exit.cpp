// The stops on an average true range and window extremes: ChandelierExit(p, m)
// and ChandeKrollStop(p, m, q). Per chunk of rows the window maxima of the
// highs and minima of the lows by doubling spans, then the Wilder chain
// fma(v, p - 1, tr) * (1 / p) with the lines hh - v m and ll + v m beside
// it; ChandeKrollStop then takes the lowest and highest of the last q lines
// by doubling again.
#include "floors.hpp"

using namespace floors;

namespace {

constexpr size_t C = 1024;  // output rows a chunk

inline double true_range(double h, double l, double pc) {
    const double a = h - l, b = std::fabs(h - pc), c = std::fabs(l - pc);
    const double ab = a > b ? a : b;
    return ab > c ? ab : c;
}

// The first stage over rows [p - 1, n): line(i, hi, lo) for every row, the
// rows before p - 1 left to the caller. The chunk buffers are static: the
// floors run on one thread.
template <class Line>
void atr_lines(const double* h, const double* l, const double* c, size_t n, size_t p, double m, Line&& line) {
    static double BH[C + 65536], BL[C + 65536];
    const double nm1 = static_cast<double>(p - 1), recip = 1.0 / static_cast<double>(p);
    double s = -0.0 + (h[0] - l[0]);
    for (size_t i = 1; i < p; ++i) s = s + true_range(h[i], l[i], c[i - 1]);
    double v = s / static_cast<double>(p);
    for (size_t e0 = p - 1; e0 < n; e0 += C) {
        const size_t cnt = n - e0 < C ? n - e0 : C;
        sliding_extreme<true>(h + e0 + 1 - p, cnt + p - 1, p, BH);
        sliding_extreme<false>(l + e0 + 1 - p, cnt + p - 1, p, BL);
        for (size_t k = 0; k < cnt; ++k) {
            const size_t i = e0 + k;
            if (i >= p) v = std::fma(v, nm1, true_range(h[i], l[i], c[i - 1])) * recip;
            const double d = v * m;
            line(i, BH[k] - d, BL[k] + d);
        }
    }
}

}  // namespace

FLOOR_ENTRY(floor_chandelier_exit) {
    const size_t p = static_cast<size_t>(par[0]);
    for (size_t i = 0; i + 1 < p && i < n; ++i) out[2 * i] = out[2 * i + 1] = NaN;
    atr_lines(cols[0], cols[1], cols[2], n, p, par[1], [&](size_t i, double hi, double lo) {
        out[2 * i] = hi;
        out[2 * i + 1] = lo;
    });
}

FLOOR_ENTRY(floor_chande_kroll_stop) {
    const size_t p = static_cast<size_t>(par[0]), q = static_cast<size_t>(par[2]);
    // The first lines of a chunk after the q - 1 before it, which stay in
    // front of the next chunk.
    static double FH[C + 65536], FL[C + 65536], SH[C + 65536], SL[C + 65536];
    for (size_t i = 0; i + 2 < p + q && i < n; ++i) out[2 * i] = out[2 * i + 1] = NaN;
    size_t have = 0, at = 0;  // lines held in front; lines of this chunk
    auto second = [&](size_t last) {
        // Rows whose window of q lines is complete: from the (q - 1 - have)-th line of the chunk.
        const size_t skip = q - 1 - have < at ? q - 1 - have : at;
        const size_t first = last + 1 - at + skip;
        if (skip < at) {
            sliding_extreme<false>(FL + skip, at - skip + q - 1, q, SL);
            sliding_extreme<true>(FH + skip, at - skip + q - 1, q, SH);
            for (size_t k = 0; k + skip < at; ++k) {
                out[2 * (first + k)] = SL[k];
                out[2 * (first + k) + 1] = SH[k];
            }
        }
        const size_t keep = have + at < q - 1 ? have + at : q - 1;
        std::memmove(FH + (q - 1 - keep), FH + (q - 1 + at - keep), keep * sizeof(double));
        std::memmove(FL + (q - 1 - keep), FL + (q - 1 + at - keep), keep * sizeof(double));
        have = keep;
        at = 0;
    };
    size_t last = 0;
    atr_lines(cols[0], cols[1], cols[2], n, p, par[1], [&](size_t i, double hi, double lo) {
        FH[q - 1 + at] = hi;
        FL[q - 1 + at] = lo;
        last = i;
        if (++at == C) second(i);
    });
    if (at) second(last);
}
