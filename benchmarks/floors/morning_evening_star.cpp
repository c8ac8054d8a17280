// MorningEveningStar: from the third row on, two bars with bodies around a
// star of at most half of either body lying beyond the first close, the third
// bar closing 30% of the first body back past it; +1.0 morning, -1.0 evening;
// W rows a vector, NaN for the first two rows.
#include "floors.hpp"

using namespace floors;

namespace {

vd star(vd o1, vd c1, vd o2, vd c2, vd o3, vd c3) {
    const vd zero = o1 - o1, one = zero + 1.0;
    const vd s = 2.0 * vabs(c2 - o2), body1 = vabs(c1 - o1), e = 0.3 * body1;
    const auto none = c1 - o1 == zero || c3 - o3 == zero || s > body1 || s > vabs(c3 - o3);
    const auto morning = c3 > c1 + e && c3 > o3 && o1 > c1 && c1 > vmax(o2, c2);
    const auto evening = c3 < o3 && o1 < c1 && c1 < vmin(o2, c2) && c3 < c1 - e;
    return none ? zero : (morning ? one : (evening ? -one : zero));
}

}  // namespace

FLOOR_ENTRY(floor_morning_evening_star) { bar_pattern<3>(cols[0], cols[3], n, out, star); }
