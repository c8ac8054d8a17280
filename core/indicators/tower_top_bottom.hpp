// Tower top (-1.0) and tower bottom (+1.0): a long bar, a small bar, and a
// long bar of the other colour; long is a body of at least half the range,
// small at most 0.3 of it (or no range at all).
#pragma once
#include <cmath>
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

struct TowerTopBottomRule {
    static constexpr std::size_t span = 3;
    // A ratio that is not a number (an overflowed range) is never long and
    // never small.
    static bool long_bar(const Bar& x) {
        const double r = x.h - x.l;
        return r > 0.0 && std::fabs(x.c - x.o) / r >= 0.5;
    }
    static bool small_bar(const Bar& x) {
        const double r = x.h - x.l;
        return !(r > 0.0) || std::fabs(x.c - x.o) / r <= 0.3;
    }

    double operator()(const Bars<3>& b) const {
        const auto& [b1, b2, b3] = b;
        if (!long_bar(b1) || !small_bar(b2) || !long_bar(b3)) return 0.0;
        if (b1.c > b1.o) return b3.c > b3.o ? 0.0 : -1.0;
        return b3.c > b3.o ? 1.0 : 0.0;
    }
};
using TowerTopBottom = CandlePattern<TowerTopBottomRule>;

}  // namespace brenzo::core
