// ThreeSoldiersOrCrows: from the third row on, three bars of one colour, each
// opening inside the body before it and closing beyond the close before it;
// +1.0 white, -1.0 black; W rows a vector, NaN for the first two rows.
#include "floors.hpp"

using namespace floors;

namespace {

vd soldiers(vd o1, vd c1, vd o2, vd c2, vd o3, vd c3) {
    const vd zero = o1 - o1, one = zero + 1.0;
    const auto up = c2 >= o3 && o3 >= o2 && c1 >= o2 && o2 >= o1 && c3 > c2 && c2 > c1 && c3 > o3 && c1 > o1 &&
                    c2 > o2;
    const auto down = c2 <= o3 && o3 <= o2 && c1 <= o2 && o2 <= o1 && c3 < c2 && c2 < c1 && c3 < o3 &&
                      c1 < o1 && c2 < o2;
    return up ? one : (down ? -one : zero);
}

}  // namespace

FLOOR_ENTRY(floor_three_soldiers_or_crows) { bar_pattern<3>(cols[0], cols[3], n, out, soldiers); }
