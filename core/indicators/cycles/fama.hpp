// FAMA: the following line of the MESA adaptive moving average alone.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cycles/mama.hpp"

namespace brenzo::core {

// Runs the whole MAMA recursion on its own MamaState and keeps only the second value of each pair,
// the following line.
struct Fama {
    MamaState state;
    std::optional<double> last;

    static Result<Fama> create(double fast_limit, double slow_limit) {
        Result<MamaState> s = mama_new(fast_limit, slow_limit);
        if (!s) return s.error();
        return Fama{std::move(s).value(), std::nullopt};
    }
    std::optional<double> update(double x) {
        const std::optional<std::array<double, 2>> pair = mama_step(state, x);
        // No pair comes before the 33rd finite input or for a non-finite one; last stays as it
        // was, so value() still gives the previous answer.
        if (!pair) return std::nullopt;
        last = (*pair)[1];
        return last;
    }
    void reset() {
        state.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    // Counted in finite inputs: a NaN among the first 33 delays the first answer by one call.
    std::size_t warmup_period() const { return 33; }
    std::tuple<double, double> limits() const { return {state.fast_limit, state.slow_limit}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
