// Random walk index: the largest ratio, over windows of 2..period bars, of the
// distance travelled to the distance of a random walk (mean true range times
// the square root of the window length).
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Bars and ranges move together: in a full window ranges[k] is the true range from bars[k] into
// bars[k + 1], which lets update() pair each starting bar with the ranges after it.
struct Rwi {
    struct Bar {
        double high;
        double low;
        double close;
    };
    std::optional<std::array<double, 2>> last;
    Ring<Bar> bars;
    Ring<double> ranges;  // one per transition inside the window
    std::size_t n = 14;

    static Result<Rwi> create(std::size_t period) {
        if (period == 0) return CoreError::period_zero();
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        if (period == 1) return CoreError::invalid_period("RWI requires period >= 2");
        Rwi r;
        r.bars = Ring<Bar>(period);
        r.ranges = Ring<double>(period - 1);
        r.n = period;
        return r;
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const bool has_prev = !bars.empty();
        // Read before the push, while back() is still the previous bar.
        const double tr = true_range(c.high, c.low, has_prev ? std::optional<double>(bars.back().close) : std::nullopt);
        if (bars.full()) bars.pop_front();
        bars.push_back({c.high, c.low, c.close});
        // The first bar has no close before it, so its range is left out and ranges stays one
        // shorter than bars.
        if (bars.size() >= 2) {
            if (ranges.full()) ranges.pop_front();
            ranges.push_back(tr);
        }
        if (!bars.full()) return std::nullopt;
        BRZ_ASSERT(ranges.size() == n - 1, "a full window holds period - 1 true ranges");
        double hi = 0.0;
        double lo = 0.0;
        const double H = c.high;
        const double L = c.low;
        for (std::size_t x = 2; x <= n; ++x) {
            double s = -0.0;
            // Takes the x - 1 newest ranges: for n = 5 and x = 3, k runs over 2 and 3, and the
            // window starts at bars[2].
            for (std::size_t k = n - x; k <= n - 2; ++k) s = s + ranges[k];
            // For x = 4 and ranges 2, 3, 4 the mean is 3 and K is 6; a high 12 above the starting
            // low then scores 2.
            const double K = std::sqrt(static_cast<double>(x)) * (s / static_cast<double>(x - 1));
            // Without movement the divisions below would be by zero; if every length is skipped,
            // the answer stays 0 and 0.
            if (K == 0.0) continue;
            const Bar& o = bars[n - x];
            const double hc = (H - o.low) / K;
            const double lc = (o.high - L) / K;
            if (hc > hi) hi = hc;
            if (lc > lo) lo = lc;
        }
        last = std::array<double, 2>{hi, lo};
        return last;
    }
    void reset() {
        last.reset();
        bars.clear();
        ranges.clear();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return n; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
