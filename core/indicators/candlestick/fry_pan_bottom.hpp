// Frying-pan bottom: the lowest of the last `period` closes lies in the middle
// half of the window and the newest close has climbed above the first; +1.0.
#pragma once

#include "core/indicators/candlestick/rounded_formation.hpp"

namespace brenzo::core {

struct LowestClose {
    static constexpr const char* minimum_message = "frying pan bottom needs period >= 5";
    static constexpr double answer = 1.0;
    static bool better(double x, double best) { return x < best; }
    static bool past(double x, double level) { return x > level; }
};
using FryPanBottom = RoundedFormation<LowestClose>;

}  // namespace brenzo::core
