// Momentum: the plain difference from the input `period` finite inputs earlier.
#pragma once
#include "core/indicators/momentum/roc.hpp"

namespace brenzo::core {

struct MomFormula {
    static constexpr int kind = 4;  // the kernel's formula
    static double apply(double x, double b) { return x - b; }
};
using Mom = RateOfChange<MomFormula>;

}  // namespace brenzo::core
