// TripleTopBottom: three level peaks (-1.0) or troughs (+1.0), P1 level with
// P3 and P3 with P5 within 3% each (P1 and P5 only through P3).
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct TripleTopBottomRule {
    static constexpr std::size_t pivots = 5;
    static double test(swing::Pivots<5> p) {
        const bool level = swing::within_tolerance(p[0].price, p[2].price) &&
                           swing::within_tolerance(p[2].price, p[4].price);
        return level ? swing::sign_from_last(p[4]) : 0.0;
    }
};
using TripleTopBottom = SwingPattern<TripleTopBottomRule>;

}  // namespace brenzo::core
