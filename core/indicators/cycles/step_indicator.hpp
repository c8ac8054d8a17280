// The class glue of a value-series indicator that is one state record
// advanced by one step: the state holds `last_value` (the last answer), its
// `warmup()` and, where the class takes a window, `period`.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

template <class S, std::optional<double> (*Step)(S&, double)>
struct StepIndicator {
    S state;

    static Result<StepIndicator> create() { return StepIndicator{}; }
    static Result<StepIndicator> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return StepIndicator{S(period)};
    }
    std::optional<double> update(double x) { return Step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.last_value.has_value(); }
    std::size_t warmup_period() const { return state.warmup(); }
    std::size_t period() const { return state.period; }
    std::optional<double> value() const { return state.last_value; }
};

}  // namespace brenzo::core
