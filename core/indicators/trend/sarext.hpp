// SAREXT: the parabolic SAR with separate long and short factors, a start
// value and an offset on reversal; answers the level negated while short.
#pragma once
#include "core/blocks/parabolic_stop.hpp"

namespace brenzo::core {

struct SarExt : ParabolicStop<true> {
    static Result<SarExt> create(double start_value, double offset, double il, double al, double ml, double is,
                                 double as, double ms) {
        if (!is_finite(start_value) || !is_finite(offset) || offset < 0.0)
            return CoreError::non_positive_multiplier();
        if (!positive_factor(il) || !positive_factor(al) || !positive_factor(ml))
            return CoreError::non_positive_multiplier();
        if (il > ml) return CoreError::invalid_period("acceleration init must be <= max");
        if (!positive_factor(is) || !positive_factor(as) || !positive_factor(ms))
            return CoreError::non_positive_multiplier();
        if (is > ms) return CoreError::invalid_period("acceleration init must be <= max");
        SarExt s;
        s.start_value = start_value;
        s.offset_on_reverse = offset;
        s.init_long = il;
        s.accel_long = al;
        s.max_long = ml;
        s.init_short = is;
        s.accel_short = as;
        s.max_short = ms;
        s.af = il;
        return s;
    }
};

}  // namespace brenzo::core
