// Counterattack: two long bodies of opposite colour closing at the same level
// (within the tolerance of the mean range); +1.0 white after black, -1.0
// black after white.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

struct CounterattackRule {
    static constexpr std::size_t span = 2;
    double tolerance = 0.05;  // the close difference, as a fraction of the mean range

    double operator()(const Bars<2>& b) const {
        const auto& [b1, b2] = b;
        const double r1 = b1.range(), r2 = b2.range();
        if (!(b2.body_size() >= r2 * 0.5 && b1.body_size() >= r1 * 0.5)) return 0.0;
        if (!(std::fabs(b2.c - b1.c) <= (r2 + r1) * (0.5 * tolerance))) return 0.0;
        if (b2.c - b2.o > 0.0 && b1.c - b1.o < 0.0) return 1.0;
        if (b2.c - b2.o < 0.0 && b1.c - b1.o > 0.0) return -1.0;
        return 0.0;
    }
};
using Counterattack = CandlePattern<CounterattackRule>;

}  // namespace brenzo::core
