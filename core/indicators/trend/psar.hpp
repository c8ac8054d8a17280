// PSAR: the parabolic stop-and-reverse with one set of acceleration factors
// for both sides, started from the first two bars and answering the level.
#pragma once
#include "core/blocks/parabolic_stop.hpp"

namespace brenzo::core {

struct Psar : ParabolicStop<false> {
    static Result<Psar> create(double start, double step, double max) {
        if (!positive_factor(start) || !positive_factor(step) || !positive_factor(max))
            return CoreError::non_positive_multiplier();
        if (start > max) return CoreError::invalid_period("af_start must be <= af_max");
        Psar p;
        p.init_long = p.init_short = start;
        p.accel_long = p.accel_short = step;
        p.max_long = p.max_short = max;
        p.af = start;
        return p;
    }
};

}  // namespace brenzo::core
