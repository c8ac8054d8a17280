// The change of open interest since the previous accepted observation.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct OpenInterestDelta {
    std::optional<double> prev_oi;
    bool ready = false;

    static Result<OpenInterestDelta> create() { return OpenInterestDelta{}; }
    Result<std::optional<double>> update(double open_interest) {
        // A refused value returns before prev_oi is touched, so the next change is measured from
        // the last accepted one.
        if (Status e = check_quantity(open_interest)) return *e;
        std::optional<double> r;
        if (prev_oi) {
            r = open_interest - *prev_oi;
            ready = true;
        }
        // Stored after the subtraction, which still needs the old value: 100 then 110 answers 10.
        prev_oi = open_interest;
        return r;
    }
    void reset() {
        prev_oi.reset();
        ready = false;
    }
    bool is_ready() const { return ready; }
    // The first observation only sets the base.
    std::size_t warmup_period() const { return 2; }
};

}  // namespace brenzo::core
