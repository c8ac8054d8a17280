// Advancers per decliner, the decliners raised to at least one.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

// The decliners as a divisor: at least one, raised on the integer count.
inline double decliners_divisor(const CrossSection& x) { return as_float(x.decliners == 0 ? 1 : x.decliners); }

struct AdvanceDeclineRatio : BreadthFigure<AdvanceDeclineRatio> {
    static double figure(const CrossSection& x) { return as_float(x.advancers) / decliners_divisor(x); }
};

}  // namespace brenzo::core
