// Historical volatility: annualised sample standard deviation of the last
// `period` log returns, in percent.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/indicators/volatility/return_estimate.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Prices become log returns, the returns fill the moment window, and only a full window produces
// an answer.
struct HistoricalVolatility : ReturnEstimate {
    AnchoredMoments window;
    std::size_t period = 2;
    std::size_t trading_periods = 1;

    static Result<HistoricalVolatility> create(std::size_t period, std::size_t trading_periods) {
        if (Status e = check_periods(period, trading_periods)) return *e;
        // A sample variance divides by one less than the count, so a single return has none.
        if (period == 1) return CoreError::invalid_period("historical volatility period must be >= 2");
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        HistoricalVolatility h;
        h.window = AnchoredMoments(period);
        h.period = period;
        h.trading_periods = trading_periods;
        return h;
    }
    std::optional<double> update(double p) {
        const std::optional<double> r = prices.next(p);
        if (!r) return std::nullopt;
        window.push(*r);
        if (!window.full()) return std::nullopt;
        const double sd = std::sqrt(sample_variance(window));
        // A deviation of 0.01 with 252 trading periods gives about 15.87 * 0.01 * 100 = 15.87
        // percent.
        return answer(std::sqrt(static_cast<double>(trading_periods)) * sd * 100.0);
    }
    // This hides the base reset, so the base must be called by name, and the window, which belongs
    // to this type, is cleared separately.
    void reset() {
        ReturnEstimate::reset();
        window.reset();
    }
    // The first price has no return, so 20 returns take 21 prices.
    std::size_t warmup_period() const { return period + 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {period, trading_periods}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
