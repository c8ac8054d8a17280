// Rate of change as a fraction of the base; +0.0 for a zero base.
#pragma once
#include "core/indicators/momentum/roc.hpp"

namespace brenzo::core {

struct RocpFormula {
    static constexpr int kind = 1;  // the kernel's formula
    static double apply(double x, double b) { return b == 0.0 ? 0.0 : (x - b) / b; }
};
using Rocp = RateOfChange<RocpFormula>;

}  // namespace brenzo::core
