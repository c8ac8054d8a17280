// Volatility of volatility: the sample standard deviation of the last
// vov_window rolling volatilities (each the sample standard deviation of the
// last vol_window log returns).
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VolatilityOfVolatility {
    PriceReturns prices;
    std::optional<double> last;
    AnchoredMoments returns;
    AnchoredMoments vols;
    std::size_t vol_window = 2;
    std::size_t vov_window = 2;

    // No upper bound on either window: storage that cannot be had is a
    // bad_alloc for the caller.
    static Result<VolatilityOfVolatility> create(std::size_t vol_window, std::size_t vov_window) {
        if (Status e = check_periods(vol_window, vov_window)) return *e;
        if (vol_window == 1 || vov_window == 1)
            return CoreError::invalid_period("vol-of-vol windows must both be >= 2");
        if (Status e = check_window_limits(vol_window, vov_window)) return *e;
        VolatilityOfVolatility v;
        v.returns = AnchoredMoments(vol_window);
        v.vols = AnchoredMoments(vov_window);
        v.vol_window = vol_window;
        v.vov_window = vov_window;
        return v;
    }
    std::optional<double> update(double p) {
        const std::optional<double> rr = prices.next(p);
        if (!rr) return std::nullopt;
        returns.push(*rr);
        if (!returns.full()) return std::nullopt;
        vols.push(std::sqrt(sample_variance(returns)));
        if (!vols.full()) return std::nullopt;
        const double v = std::sqrt(sample_variance(vols));
        last = v;
        return v;
    }
    void reset() {
        prices.reset();
        last.reset();
        returns.reset();
        vols.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return vol_window + vov_window; }
    std::tuple<std::size_t, std::size_t> windows() const { return {vol_window, vov_window}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
