// Choppiness index: 100 * log10(sum of true ranges / (highest high - lowest
// low)) / log10(period). The true-range sum is a plain running sum, rebuilt
// as the windowed sums are (SumCheck) and summed again at once where a spike
// leaves it (spike_left), so a spike that has left the window counts no more;
// a sum an overflow burst has left infinite is summed again on each step that
// answers from it, until the burst has left.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ChoppinessIndex {
    std::optional<double> prev_close;
    Ring<double> ranges;
    Ring<double> highs;
    Ring<double> lows;
    std::size_t n = 14;
    double log_period = 0.0;
    double sum = 0.0;
    SumCheck check;

    static Result<ChoppinessIndex> create(std::size_t period) {
        if (period < 2) return CoreError::invalid_period("choppiness index needs period >= 2");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        ChoppinessIndex c;
        c.ranges = Ring<double>(period);
        c.highs = Ring<double>(period);
        c.lows = Ring<double>(period);
        c.n = period;
        c.log_period = std::log10(static_cast<double>(period));
        c.check = SumCheck(period);
        return c;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const double tr = true_range(c.high, c.low, prev_close);
        prev_close = c.close;
        bool spike = false;
        if (ranges.full()) {
            const double old = ranges.pop_front();
            sum = sum - old;
            spike = spike_left_finite(old, sum);
            highs.pop_front();
            lows.pop_front();
        }
        ranges.push_back(tr);
        sum = tr + sum;
        if (check.due() | spike) [[unlikely]]
            sum = spike ? resum() : checked_sum(sum, ranges);
        highs.push_back(c.high);
        lows.push_back(c.low);
        if (!ranges.full()) return std::nullopt;
        double hh = -std::numeric_limits<double>::infinity();
        double ll = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < n; ++i) {
            hh = max_of(hh, highs[i]);
            ll = min_of(ll, lows[i]);
        }
        const double range = hh - ll;
        // One test for the rare windows: a range of 0 makes the ratio not
        // finite, and so does a sum an overflow burst has left infinite.
        const double ratio = sum / range;
        if (!(std::fabs(ratio) <= std::numeric_limits<double>::max())) [[unlikely]]
            return odd_answer(range, ratio);
        return std::log10(ratio) * 100.0 / log_period;
    }
    // The answer where sum / range, ratio, is not finite: 100.0 for a window
    // without range. A sum that is not finite is summed again on each such
    // step, so it counts no more from the step the burst leaves the window.
    [[gnu::cold, gnu::noinline]] double odd_answer(double range, double ratio) {
        if (range == 0.0) return 100.0;
        if (!is_finite(sum)) {
            sum = resum();
            ratio = sum / range;
        }
        return std::log10(ratio) * 100.0 / log_period;
    }
    // The true ranges of the window summed again, oldest first from -0.0.
    [[gnu::cold, gnu::noinline]] double resum() const {
        double t = -0.0;
        for (std::size_t i = 0; i < ranges.size(); ++i) t = t + ranges[i];
        return t;
    }
    void reset() {
        prev_close.reset();
        ranges.clear();
        highs.clear();
        lows.clear();
        sum = 0.0;
        check.reset();
    }
    bool is_ready() const { return ranges.full(); }
    std::size_t warmup_period() const { return n; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
