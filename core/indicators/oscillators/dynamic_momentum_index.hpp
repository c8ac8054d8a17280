// Dynamic momentum index: an RSI over a length between 5 and 30 changes, set
// by the ratio of the 5-value deviation to its 10-value mean.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Turns each finite value into a 5-value deviation, averages the deviations, and divides `period`
// by their ratio to pick how many of the newest changes are summed into gains and losses. A
// livelier market than its mean thus shortens the window, a quieter one lengthens it. Non-finite
// input leaves all state alone, and `last` keeps the previous answer. The ring needs 30 changes,
// hence 31 accepted values before the first answer.
struct DynamicMomentumIndex {
    std::optional<double> std_dev;
    AnchoredMoments moments{5};
    std::optional<double> prev;
    std::optional<double> std_mean;
    std::optional<double> last;
    Ring<double> changes{30};
    RunningMean std_sma{10};
    std::size_t period = 14;

    static Result<DynamicMomentumIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        DynamicMomentumIndex d;
        d.period = period;
        return d;
    }
    // Rounds half away from zero and saturates into the unsigned range.
    static std::uint64_t round_saturating(double t) {
        const double r = std::round(t);
        // Written as a negation so that NaN also gives 0.
        if (!(r > 0.0)) return 0;
        // The bound is 2^64, as UINT64_MAX has no exact double; casting a value at or above it
        // would be undefined.
        if (r >= 18446744073709551616.0) return UINT64_MAX;
        return static_cast<std::uint64_t>(r);
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        moments.push(x);
        if (moments.full()) {
            std_dev = moments.stddev();
            std_mean = std_sma.step(*std_dev);
        }
        if (prev) {
            if (changes.full()) changes.pop_front();
            changes.push_back(x - *prev);
        }
        prev = x;
        if (!std_dev) return std::nullopt;
        if (!changes.full() || !std_mean) return std::nullopt;
        std::size_t n;
        // A zero deviation or mean would make the ratio useless as a divisor, so the longest
        // window is taken.
        if (*std_dev <= 0.0 || *std_mean <= 0.0) {
            n = 30;
        } else {
            const double t = static_cast<double>(period) / (*std_dev / *std_mean);
            const std::uint64_t r = round_saturating(t);
            // With period 14, a ratio of 2 gives 7, a ratio of 4 gives 3.5, rounded to 4 and
            // raised to 5, and a ratio of 0.4 gives 35, cut to 30.
            n = r >= 6 ? (r > 30 ? 30 : static_cast<std::size_t>(r)) : 5;
        }
        double up = 0.0, down = 0.0;
        for (std::size_t i = 30 - n; i < 30; ++i) {
            const double c = changes[i];
            if (c > 0.0) up = up + c;
            else if (c < 0.0) down = down - c;
        }
        const double total = down + up;
        last = total == 0.0 ? 50.0 : (up / total) * 100.0;
        return last;
    }
    void reset() {
        std_dev.reset();
        moments.reset();
        prev.reset();
        std_mean.reset();
        last.reset();
        changes.clear();
        std_sma.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 31; }
};

}  // namespace brenzo::core
