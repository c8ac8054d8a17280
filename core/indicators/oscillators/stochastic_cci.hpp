// StochasticCCI: the stochastic of the CCI over its window.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/indicators/oscillators/cci.hpp"

namespace brenzo::core {

// Stochastic of the CCI over its own last `period` values. A quiet window
// (each typical price within QUIET_STEP of the one before: a few ticks at a
// price of thousands) has a mean deviation so small that the rounding the
// CCI's running sum kept of the motion before (a few units of 2^-53 of the
// price, until its next re-sum) moves the CCI in its tenth digit, and the
// stochastic's extremes with it: its CCI is taken about the window summed
// again, the same after any history.
struct StochasticCci {
    static constexpr double QUIET_STEP = 0x1p-16;

    CciState cci;
    Ring<double> values;
    std::size_t period = 14;
    double last_tp = NAN;   // the typical price before
    std::size_t quiet = 0;  // quiet steps in a row ending with it

    static Result<StochasticCci> create(std::size_t period) {
        auto r = cci_state_new(period);
        if (!r) return r.error();
        return StochasticCci{std::move(r).value(), Ring<double>(period), period};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        std::optional<double> cv = cci_step(cci, c);
        const double tp = cci.tp_ring.back();
        quiet = std::fabs(tp - last_tp) <= QUIET_STEP * std::fabs(tp) ? quiet + 1 : 0;
        last_tp = tp;
        if (!cv) return std::nullopt;
        if (quiet >= period) [[unlikely]]
            cv = quiet_cci(*cv);
        if (values.full()) values.pop_front();
        values.push_back(*cv);
        if (!values.full()) return std::nullopt;
        double hi = -std::numeric_limits<double>::max();
        double lo = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            if (v > hi) hi = v;
            if (v < lo) lo = v;
        }
        if (hi - lo == 0.0) return 50.0;
        return ((*cv - lo) / (hi - lo)) * 100.0;
    }
    // The CCI of a full quiet window about its mean summed again, oldest
    // first; a window of one or two typical prices keeps the step's answer,
    // which is its window's already.
    [[gnu::cold, gnu::noinline]] double quiet_cci(double cv) const {
        const std::size_t n = cci.period;
        if (n < 2 || cci.watch.flat(n) || cci.pair.holds_two(n)) return cv;
        const Ring<double>& w = cci.tp_ring;
        double sum = -0.0;
        for (std::size_t i = 0; i < n; ++i) sum = sum + w[i];
        const double nf = static_cast<double>(n);
        const double mean = sum / nf;
        double dev = -0.0;
        for (std::size_t i = 0; i < n; ++i) dev = dev + std::fabs(w[i] - mean);
        const double md = dev / nf;
        if (md == 0.0) return 0.0;
        return (w.back() - mean) / (md * cci.scale);
    }
    void reset() {
        cci.reset();
        values.clear();
        last_tp = NAN;
        quiet = 0;
    }
    bool is_ready() const { return values.full(); }
    std::size_t warmup_period() const { return 2 * period - 1; }
};

}  // namespace brenzo::core
