// Kicking: two bars of opposite colour, each almost all body, with a gap
// between their whole ranges; the second bar's colour: +1.0 white, -1.0
// black.
#pragma once
#include <cstddef>

#include "core/indicators/pattern_frame.hpp"

namespace brenzo::core {

// Both bars have a positive range and a body of at least 95% of it.
inline bool kicking_bodies(const Bar& b1, const Bar& b2) {
    const double r1 = b1.range(), r2 = b2.range();
    return r1 > 0.0 && b1.body_size() >= r1 * 0.95 && r2 > 0.0 && b2.body_size() >= r2 * 0.95;
}

struct KickingRule {
    static constexpr std::size_t span = 2;
    double operator()(const Bars<2>& b) const {
        const auto& [b1, b2] = b;
        if (!kicking_bodies(b1, b2)) return 0.0;
        if (b1.o > b1.c && b2.c > b2.o && b2.l > b1.h) return 1.0;
        if (b1.c > b1.o && b2.o > b2.c && b2.h < b1.l) return -1.0;
        return 0.0;
    }
};
using Kicking = CandlePattern<KickingRule>;

}  // namespace brenzo::core
