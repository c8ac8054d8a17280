// Separating lines: two bars of opposite colour opening at the same level, the
// second a long bar opening at its own extreme; +1.0 white from its low after
// black, -1.0 black from its high after white.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

struct SeparatingLinesRule {
    static constexpr std::size_t span = 2;
    double operator()(const Bars<2>& b) const {
        const auto& [b1, b2] = b;
        const double r1 = b1.range(), r2 = b2.range();
        if (!(r2 > 0.0 && r1 > 0.0)) return 0.0;
        if (!(std::fabs(b2.o - b1.o) <= r1 * 0.05 && b2.body_size() >= r2 * 0.5)) return 0.0;
        if (b2.o - b2.l <= r2 * 0.05 && b2.c - b2.o > 0.0 && b1.o > b1.c) return 1.0;
        if (b2.c - b2.o < 0.0 && b1.o < b1.c && b2.h - b2.o <= r2 * 0.05) return -1.0;
        return 0.0;
    }
};
using SeparatingLines = CandlePattern<SeparatingLinesRule>;

}  // namespace brenzo::core
