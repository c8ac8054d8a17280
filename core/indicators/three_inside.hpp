// Three inside up (+1.0) or down (-1.0): a harami (a body inside the strictly
// longer body before it, in the other colour) confirmed by a third bar of the
// harami's colour closing beyond the first open.
#pragma once
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

struct ThreeInsideRule {
    static constexpr std::size_t span = 3;
    double operator()(const Bars<3>& b) const {
        const auto& [b1, b2, b3] = b;
        if (b1.c - b1.o == 0.0 || b2.c - b2.o == 0.0 || b2.body_size() >= b1.body_size()) return 0.0;
        if (b3.c > b1.o && b3.c > b3.o && b1.o >= b2.c && b2.o >= b1.c && b1.o > b1.c && b2.c > b2.o) return 1.0;
        if (b3.c < b1.o && b3.c < b3.o && b2.c >= b1.o && b1.c >= b2.o && b1.c > b1.o && b2.o > b2.c) return -1.0;
        return 0.0;
    }
};
using ThreeInside = CandlePattern<ThreeInsideRule>;

}  // namespace brenzo::core
