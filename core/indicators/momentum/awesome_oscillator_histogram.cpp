#include "core/indicators/momentum/awesome_oscillator_histogram.hpp"

#include "core/blocks/period_checks.hpp"
#include "core/indicators/momentum/awesome_oscillator.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<AwesomeOscillatorHistogram> AwesomeOscillatorHistogram::create(std::size_t fast, std::size_t slow,
                                                                      std::size_t sma_period) {
    if (Status e = check_periods(sma_period, slow, fast)) return *e;
    if (fast >= slow)
        return CoreError::invalid_period("AwesomeOscillatorHistogram fast must be strictly less than slow");
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(fast, slow);
    if (!s) return s.error();
    if (Status e = check_window_limits(sma_period)) return *e;
    Ring<double> history(sma_period + 1);
    return AwesomeOscillatorHistogram{std::move(history), std::move(s).value(), fast, slow, sma_period, false};
}

std::optional<double> AwesomeOscillatorHistogram::update(const Candle& c) {
    std::optional<double> v = ao.step(c.high, c.low);
    if (!v) return std::nullopt;
    history.push_back(*v);
    if (history.size() <= sma_period) return std::nullopt;
    const double old = history.pop_front();
    ready = true;
    return *v - old;
}

}  // namespace brenzo::core
