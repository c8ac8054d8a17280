// Engulfing: from the second row on, the body of row i covers the strictly
// shorter body of row i - 1 in the other colour, +1.0 white or -1.0 black;
// W rows a vector, NaN for the first row.
#include "floors.hpp"

using namespace floors;

namespace {

vd engulfing(vd o1, vd c1, vd o2, vd c2) {
    const vd zero = o1 - o1, one = zero + 1.0;
    const auto none = c1 - o1 == zero || vabs(c1 - o1) >= vabs(c2 - o2);
    const auto up = c2 >= o1 && o2 <= c1 && c2 > o2 && o1 > c1;
    const auto down = c2 < o2 && c2 <= o1 && o1 < c1 && c1 <= o2;
    return none ? zero : (up ? one : (down ? -one : zero));
}

}  // namespace

FLOOR_ENTRY(floor_engulfing) { bar_pattern<2>(cols[0], cols[3], n, out, engulfing); }
