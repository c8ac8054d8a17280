// ThreeDrives on seven pivots: a lead-in leg, then three drives each 1.13 to
// 1.75 times the leg before it, the drives alike within 20% and the lead-in
// and the two corrections alike within 30%. The sign from P7: three falling
// drives end at a swing low (+1.0), three rising ones at a swing high (-1.0).
#pragma once
#include "core/blocks/swing_pattern.hpp"

namespace brenzo::core {

struct ThreeDrivesRule {
    static constexpr std::size_t pivots = 7;
    static constexpr swing::Window drive{1.13, 1.75};

    static double test(swing::Pivots<7> p) {
        std::array<double, 6> leg;  // lead-in, drive 1, correction 1, drive 2, correction 2, drive 3
        for (std::size_t k = 0; k < 6; ++k) leg[k] = std::fabs(p[k + 1].price - p[k].price);
        const bool formed =
            swing::all_inside<3>({leg[1] / leg[0], leg[3] / leg[2], leg[5] / leg[4]}, {drive, drive, drive}) &&
            swing::within_tolerance(leg[1], leg[3], 0.2) && swing::within_tolerance(leg[3], leg[5], 0.2) &&
            swing::within_tolerance(leg[0], leg[2], 0.3) && swing::within_tolerance(leg[2], leg[4], 0.3);
        return formed ? swing::sign_from_last(p[6]) : 0.0;
    }
};
using ThreeDrives = SwingPattern<ThreeDrivesRule>;

}  // namespace brenzo::core
