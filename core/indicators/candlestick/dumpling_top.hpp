// Dumpling top: the highest of the last `period` closes lies in the middle
// half of the window and the newest close has fallen below the first; -1.0.
#pragma once

#include "core/indicators/candlestick/rounded_formation.hpp"

namespace brenzo::core {

struct HighestClose {
    static constexpr const char* minimum_message = "dumpling top needs period >= 5";
    static constexpr double answer = -1.0;
    static bool better(double x, double best) { return x > best; }
    static bool past(double x, double level) { return x < level; }
};
using DumplingTop = RoundedFormation<HighestClose>;

}  // namespace brenzo::core
