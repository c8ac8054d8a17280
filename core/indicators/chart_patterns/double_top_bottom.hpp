// DoubleTopBottom: two level peaks (P1, P3 swing highs: a double top, -1.0)
// or two level troughs (a double bottom, +1.0) within 3%; P2 is not read.
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct DoubleTopBottomRule {
    static constexpr std::size_t pivots = 3;
    static double test(swing::Pivots<3> p) {
        return swing::within_tolerance(p[0].price, p[2].price) ? swing::sign_from_last(p[2]) : 0.0;
    }
};
using DoubleTopBottom = SwingPattern<DoubleTopBottomRule>;

}  // namespace brenzo::core
