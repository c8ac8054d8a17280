#include "core/blocks/period_checks.hpp"
#include "core/indicators/momentum/wave_trend.hpp"

#include <cmath>

#include "core/assert.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

WaveTrend WaveTrend::build(std::size_t channel, std::size_t average, std::size_t signal) {
    return WaveTrend{std::nullopt,
                     ExponentialAverage(channel),
                     ExponentialAverage(channel),
                     ExponentialAverage(average),
                     RunningMean(signal),
                     channel,
                     average,
                     signal};
}

Result<WaveTrend> WaveTrend::create(std::size_t channel, std::size_t average, std::size_t signal) {
    if (Status e = check_periods(channel, average, signal)) return *e;
    if (channel > MAX_PERIOD || average > MAX_PERIOD || signal > MAX_PERIOD)
        return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return build(channel, average, signal);
}

std::optional<WavePair> WaveTrend::update(const Candle& c) {
    const double tp = ((c.high + c.low) + c.close) / 3.0;
    if (!is_finite(tp)) return std::nullopt;
    std::optional<double> e = esa.step(tp);
    if (!e) return std::nullopt;
    const double dev = tp - *e;
    if (!is_finite(dev)) return std::nullopt;
    std::optional<double> d = deviation.step(std::fabs(dev));
    if (!d) return std::nullopt;
    const double limit = (std::fmax(std::fabs(*e), 1.0) * 16.0) * 2.220446049250313e-16;
    const double ci = *d <= limit ? 0.0 : dev / (*d * 0.015);
    if (!is_finite(ci)) return std::nullopt;
    std::optional<double> w1 = wt1.step(ci);
    if (!w1) return std::nullopt;
    std::optional<double> w2 = wt2.step(*w1);
    if (!w2) return std::nullopt;
    const WavePair v{*w1, *w2};
    last = v;
    return v;
}

void WaveTrend::reset() {
    last.reset();
    esa.reset();
    deviation.reset();
    wt1.reset();
    wt2.reset();
}

}  // namespace brenzo::core
