// Williams accumulation/distribution oscillator: the Williams line minus the
// simple mean of its last 13 values. A line that is no longer finite is
// ignored by the mean, so it answers nothing from then on until reset.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/volume/williams_ad_line.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AdOscillator {
    static constexpr std::size_t WINDOW = 13;

    WilliamsAdLine line;
    std::optional<double> last_value;
    RunningMean line_mean{WINDOW};

    static Result<AdOscillator> create() { return AdOscillator{}; }
    std::optional<double> update(const Candle& c) {
        std::optional<double> l = line.step(c.high, c.low, c.close);
        if (!l) return std::nullopt;
        std::optional<double> m = line_mean.step(*l);
        if (!m) return std::nullopt;
        last_value = *l - *m;
        return last_value;
    }
    void reset() {
        line.reset();
        last_value.reset();
        line_mean.reset();
    }
    bool is_ready() const { return last_value.has_value(); }
    std::size_t warmup_period() const { return WINDOW + 1; }
};

}  // namespace brenzo::core
