// Rate of change as a ratio of the base; +0.0 for a zero base.
#pragma once
#include "core/indicators/momentum/roc.hpp"

namespace brenzo::core {

struct RocrFormula {
    static constexpr int kind = 2;  // the kernel's formula
    static double apply(double x, double b) { return b == 0.0 ? 0.0 : x / b; }
};
using Rocr = RateOfChange<RocrFormula>;

}  // namespace brenzo::core
