// StochasticCCI: the stochastic of the CCI over its window.
#pragma once
#include "core/indicators/oscillators/cci.hpp"

namespace brenzo::core {

// Stochastic of the CCI over its own last `period` values.
struct StochasticCci {
    CciState cci;
    Ring<double> values;
    std::size_t period = 14;

    static Result<StochasticCci> create(std::size_t period) {
        auto r = cci_state_new(period);
        if (!r) return r.error();
        return StochasticCci{std::move(r).value(), Ring<double>(period), period};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const std::optional<double> cv = cci_step(cci, c);
        if (!cv) return std::nullopt;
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
    void reset() {
        cci.reset();
        values.clear();
    }
    bool is_ready() const { return values.full(); }
    std::size_t warmup_period() const { return 2 * period - 1; }
};

}  // namespace brenzo::core
