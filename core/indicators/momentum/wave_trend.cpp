#include "core/blocks/period_checks.hpp"
#include "core/indicators/momentum/wave_trend.hpp"

#include <cmath>

#include "core/assert.hpp"
#include "core/numeric.hpp"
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
                     signal,
                     NO_VALUE,
                     0.0,
                     false,
                     false,
                     SeriesWatch{}};
}

Result<WaveTrend> WaveTrend::create(std::size_t channel, std::size_t average, std::size_t signal) {
    if (Status e = check_periods(channel, average, signal)) return *e;
    if (channel > MAX_PERIOD || average > MAX_PERIOD || signal > MAX_PERIOD)
        return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return build(channel, average, signal);
}

std::optional<WavePair> WaveTrend::update(const Candle& c) {
    const double tp = typical_price(c.high, c.low, c.close);
    if (!is_finite(tp)) return std::nullopt;
    const bool halt = tp == previous_tp;
    previous_tp = tp;
    prices.value(tp, channel_period);
    std::optional<double> e = esa.step(tp);
    if (!e) return std::nullopt;
    // Seeded on equal prices, esa is exactly them. On an unchanged price the
    // distance is the last one times 1 - alpha; once the price has held for a
    // whole channel window, it is carried as that product for the rest of the
    // halt (as tp - esa it would soon keep little but esa's last bits). A
    // shorter tie, ordinary on a price grid, keeps the plain difference.
    const double shrunk = previous_dev * esa.one_minus_alpha;
    carrying = halt && has_dev && (carrying || prices.flat(channel_period));
    const double dev = carrying ? shrunk : (!has_dev && prices.flat(channel_period) ? 0.0 : tp - *e);
    if (!is_finite(dev)) return std::nullopt;
    previous_dev = dev;
    has_dev = true;
    std::optional<double> d = deviation.step(std::fabs(dev));
    if (!d) return std::nullopt;
    // A carried distance holds no rounding of esa: its near-zero limit is
    // relative to the price, so the channel index ends at the same bar in
    // any price unit.
    // fmax(|e|, 1) without the library call: a NaN |e| also gives 1.
    const double size = std::fabs(*e);
    const double scale = carrying ? size : (size > 1.0 ? size : 1.0);
    const double limit = (scale * 16.0) * 2.220446049250313e-16;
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
    previous_tp = NO_VALUE;
    previous_dev = 0.0;
    has_dev = false;
    carrying = false;
    prices.reset();
}

}  // namespace brenzo::core
