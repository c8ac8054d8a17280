// Volume oscillator: the short simple mean of the volume against the long
// one, as a percentage of the long mean; 0.0 when the long mean is zero.
#pragma once
#include <cstddef>
#include <optional>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct VolumeOscillator {
    RunningMean fast_mean;
    RunningMean slow_mean;
    std::size_t fast = 14;
    std::size_t slow = 28;

    static Result<VolumeOscillator> create(std::size_t fast, std::size_t slow) {
        if (Status e = check_periods(fast, slow)) return *e;
        if (fast >= slow) return CoreError::invalid_period("VolumeOscillator needs fast < slow");
        if (slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return VolumeOscillator{RunningMean(fast), RunningMean(slow), fast, slow};
    }
    std::optional<double> step(double volume) {
        const std::optional<double> f = fast_mean.step(volume);
        const std::optional<double> s = slow_mean.step(volume);
        if (!f || !s) return std::nullopt;
        if (*s == 0.0) return 0.0;
        return ((*f - *s) * 100.0) / *s;
    }
    std::optional<double> update(const Candle& c) { return step(c.volume); }
    void reset() {
        fast_mean.reset();
        slow_mean.reset();
    }
    bool is_ready() const { return slow_mean.ready(); }
    std::size_t warmup_period() const { return slow; }
    std::tuple<std::size_t, std::size_t> periods() const { return {fast, slow}; }
};

}  // namespace brenzo::core
