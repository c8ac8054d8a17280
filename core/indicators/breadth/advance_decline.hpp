// The advance-decline line: the running total of advancers minus decliners.
#pragma once
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

struct AdvanceDecline : BreadthLine<AdvanceDecline> {
    static double net(const CrossSection& x) { return as_float(x.advancers) - as_float(x.decliners); }
};

}  // namespace brenzo::core
