// Rate of change as a ratio times 100 of the base; +0.0 for a zero base.
#pragma once
#include "core/indicators/momentum/roc.hpp"

namespace brenzo::core {

struct Rocr100Formula {
    static constexpr int kind = 3;  // the kernel's formula
    static double apply(double x, double b) { return b == 0.0 ? 0.0 : (x / b) * 100.0; }
};
using Rocr100 = RateOfChange<Rocr100Formula>;

}  // namespace brenzo::core
