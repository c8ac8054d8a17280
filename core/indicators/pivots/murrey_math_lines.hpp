// MurreyMathLines: the range of the last `period` bars, from the lowest low
// to the highest high, cut into eighths: nine levels, top first
// (mm8_8 .. mm0_8), level k = k × (range / 8) + lowest.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/window_extremes.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The nine levels over [lowest, highest], top first. A range wider than the
// largest double (highest 1e308, lowest -1e308) takes its eighth as
// highest × 0.125 - lowest × 0.125 and forms every level at half scale, so
// the levels stay the finite prices they are instead of overflowing.
inline std::array<double, 9> murrey_levels(double highest, double lowest) {
    std::array<double, 9> out;
    const double range = highest - lowest;
    if (is_finite(range)) {
        const double step = range * 0.125;
        for (int k = 8; k >= 0; --k) out[8 - k] = static_cast<double>(k) * step + lowest;
        return out;
    }
    const double half_step = (highest * 0.125 - lowest * 0.125) * 0.5;
    const double half_low = lowest * 0.5;
    for (int k = 8; k >= 0; --k) out[8 - k] = (static_cast<double>(k) * half_step + half_low) * 2.0;
    return out;
}

struct MurreyMathLines {
    WindowExtremes window;

    static Result<MurreyMathLines> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return MurreyMathLines{WindowExtremes(period)};
    }

    std::optional<std::array<double, 9>> update(const Candle& c) {
        window.push(c.high, c.low);
        if (!window.full()) return std::nullopt;
        return murrey_levels(window.highest(), window.lowest());
    }
    // Blocks of rows (extremes_batch): the window extremes by the vector
    // kernel (the newest of equal values, as push keeps), the nine levels
    // and the rows' two rules in its last pass. Blocks, because the vector
    // extremes outrun the row-by-row windows.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const double* h = cols[0].data();
        const double* l = cols[1].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(9 * n, out_len);
        return extremes_batch(
            window, h, l, nullptr, n, 2, [&](std::size_t i) { put_answer(out + 9 * i, update(hl_bar(h[i], l[i]))); },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                return fast::murrey_windows(wh, wl, window.period, h + r, l + r, m, run.buffer(0), run.buffer(1),
                                            out + 9 * r);
            });
    }
    void reset() { window.reset(); }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return window.period; }
};

}  // namespace brenzo::core
