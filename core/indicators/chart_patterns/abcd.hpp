// Abcd, the AB=CD pattern on A..D = P1..P4: BC retraces 0.382 to 0.886 of AB,
// CD extends 1.13 to 2.618 of BC, and CD equals AB within 10% of the longer;
// the sign from D. A zero AB or BC never forms (NaN or infinite ratios).
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct AbcdRule {
    static constexpr std::size_t pivots = 4;
    static constexpr std::array<swing::Window, 2> windows{{{0.382, 0.886}, {1.13, 2.618}}};

    static double test(swing::Pivots<4> p) {
        const double ab = std::fabs(p[1].price - p[0].price);
        const double bc = std::fabs(p[1].price - p[2].price);
        const double cd = std::fabs(p[3].price - p[2].price);
        const bool formed = swing::all_inside<2>({bc / ab, cd / bc}, windows) &&
                            swing::within_tolerance(ab, cd, 0.1);
        return formed ? swing::sign_from_last(p[3]) : 0.0;
    }
};
using Abcd = SwingPattern<AbcdRule>;

}  // namespace brenzo::core
