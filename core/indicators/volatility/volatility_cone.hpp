// Volatility cone: the current rolling volatility of the closes with the
// minimum, median, maximum and percentile rank of its recent history.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/sorted_window.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VolConeState {
    using Answer = std::array<double, 5>;  // volatility, minimum, median, maximum, percentile
    PriceReturns closes;
    std::optional<Answer> last;
    AnchoredMoments returns;
    SortedWindow history;
    std::size_t window = 2;
    std::size_t lookback = 2;

    // No upper bound on either window: storage that cannot be had is a
    // bad_alloc (or length_error) for the caller.
    static Result<VolConeState> create(std::size_t window, std::size_t lookback) {
        if (Status e = check_periods(window, lookback)) return *e;
        if (window < 2 || lookback < 2)
            return CoreError::invalid_period("volatility cone window and lookback must both be >= 2");
        if (Status e = check_window_limits(window, lookback)) return *e;
        VolConeState s;
        s.returns = AnchoredMoments(window);
        s.history = SortedWindow(lookback);
        s.window = window;
        s.lookback = lookback;
        return s;
    }

    // A close <= 0 answers the last answer again and changes nothing (the
    // candles come checked finite).
    std::optional<Answer> step(double x) {
        if (x <= 0.0) return last;
        const std::optional<double> r = closes.next(x);
        if (!r) return std::nullopt;
        returns.push(*r);
        if (!returns.full()) return std::nullopt;
        const double v = std::sqrt(sample_variance(returns));
        history.push(v);
        if (!history.full()) return std::nullopt;
        const std::size_t L = lookback;
        const auto s = history.sorted();
        const double median = L % 2 == 1 ? s[L / 2] : midpoint(s[L / 2 - 1], s[L / 2]);
        std::size_t k = 0;
        for (double h : s) k += h <= v;
        const double pct = (static_cast<double>(k) / static_cast<double>(L)) * 100.0;
        last = Answer{v, s[0], median, s[L - 1], pct};
        return last;
    }
    std::optional<Answer> update(const Candle& c) { return step(c.close); }
    void reset() {
        closes.reset();
        last.reset();
        returns.reset();
        history.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return window + lookback; }
    std::tuple<std::size_t, std::size_t> windows() const { return {window, lookback}; }
};

}  // namespace brenzo::core
