// Derivative oscillator: a doubly smoothed RSI minus its simple-mean signal
// line.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct DerivativeOscillator {
    RsiState rsi;
    ExponentialAverage smooth1_ema;
    ExponentialAverage smooth2_ema;
    RunningMean signal;
    std::size_t warmup = 29;

    static Result<DerivativeOscillator> create(std::size_t rp, std::size_t s1, std::size_t s2, std::size_t sp) {
        if (Status e = check_periods(rp, s1, s2, sp)) return *e;
        auto r = rsi_new(rp);
        if (!r) return r.error();
        if (s1 > MAX_PERIOD || s2 > MAX_PERIOD || sp > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return DerivativeOscillator{std::move(r).value(), ExponentialAverage(s1), ExponentialAverage(s2),
                                    RunningMean(sp), rp + s1 + s2 + sp - 2};
    }
    std::optional<double> update(double x) {
        const std::optional<double> r = rsi_step(rsi, x);
        if (!r || !is_finite(*r)) return std::nullopt;
        const std::optional<double> s1 = smooth1_ema.step(*r);
        if (!s1 || !is_finite(*s1)) return std::nullopt;
        const std::optional<double> s2 = smooth2_ema.step(*s1);
        if (!s2) return std::nullopt;
        const std::optional<double> sig = signal.step(*s2);
        if (!sig) return std::nullopt;
        return *s2 - *sig;
    }
    void reset() {
        rsi.reset();
        smooth1_ema.reset();
        smooth2_ema.reset();
        signal.reset();
    }
    bool is_ready() const { return signal.ready(); }
    std::size_t warmup_period() const { return warmup; }
};

}  // namespace brenzo::core
