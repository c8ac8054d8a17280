// Volume zone oscillator: the exponential average of the volume signed by the
// close's direction as a percentage of the exponential average of the volume;
// 0.0 when the volume average is zero. A bar without volume shrinks both
// averages alike (over one bar, to zero); once they are too small to keep
// their bits it holds the last answer (see FADE_FLOOR).
#pragma once
#include <cstddef>
#include <optional>
#include <utility>

#include "core/indicators/volume/money_flow.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct Vzo {
    std::optional<double> prev_close;
    ExponentialAverage signed_average;
    ExponentialAverage volume_average;
    std::optional<double> last_value;

    static Result<Vzo> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Vzo{std::nullopt, ExponentialAverage(period), ExponentialAverage(period), std::nullopt};
    }
    std::optional<double> step(double close, double volume) {
        const std::optional<double> prev = std::exchange(prev_close, close);
        if (!prev) return std::nullopt;
        const double sv = close > *prev ? volume : (close < *prev ? -volume : 0.0);
        const std::optional<double> e1 = signed_average.step(sv);
        const std::optional<double> e2 = volume_average.step(volume);
        if (!e1 || !e2) return std::nullopt;
        if (volume == 0.0 && *e2 < FADE_FLOOR && last_value && period() > 1) [[unlikely]]
            return last_value;
        last_value = *e2 == 0.0 ? 0.0 : (*e1 * 100.0) / *e2;
        return last_value;
    }
    std::optional<double> update(const Candle& c) { return step(c.close, c.volume); }
    void reset() {
        prev_close.reset();
        signed_average.reset();
        volume_average.reset();
        last_value.reset();
    }
    bool is_ready() const { return signed_average.seeded && volume_average.seeded; }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return volume_average.period; }
};

}  // namespace brenzo::core
