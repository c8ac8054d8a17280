// Percentage change of open interest over `period` accepted observations;
// 0.0 against a zero base.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/derivatives/derivatives_tick.hpp"
#include "core/indicators/momentum/roc.hpp"

namespace brenzo::core {

struct OpenInterestMomentum {
    RocState history;

    static Result<OpenInterestMomentum> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return OpenInterestMomentum{RocState(period)};
    }
    Result<std::optional<double>> update(double open_interest) {
        if (Status e = check_quantity(open_interest)) return *e;
        // Yields the value from period observations ago, or nothing while the history fills: with
        // period 2, the inputs 100, 105, 110 give base 100 and an answer of 10.
        const std::optional<double> base = history.push(open_interest);
        if (!base) return std::optional<double>();
        const double b = *base;
        // The stored answer also serves as the readiness flag, so a zero base must store 0.0 and
        // not stay empty.
        history.last = b > 0.0 ? ((open_interest - b) * 100.0) / b : 0.0;
        return history.last;
    }
    void reset() { history.reset(); }
    bool is_ready() const { return history.last.has_value(); }
    std::size_t warmup_period() const { return history.period + 1; }
};

}  // namespace brenzo::core
