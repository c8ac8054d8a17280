// The spike rule of the running window sums. A value far beyond the rest of
// its window leaves rounding of its own size in a running sum (the others'
// low bits, or all of them, were lost while it was in): where a value leaves
// a sum whose rest is below SPIKE_SHARE of it, the window is summed again at
// once, so a spike that has left counts no more from that row on. On
// ordinary data the rest of a window never falls that far below one of its
// values, and the running sum keeps its bits.
#pragma once
#include <cmath>

namespace brenzo::core {

// 2^-16: the rest keeps at least 37 of its bits against the value's rounding.
inline constexpr double SPIKE_SHARE = 0x1p-16;

// `gone` has left a running sum that now holds `rest`: true where the sum is
// to be summed again. Whole-column kernels apply the same compare lane for
// lane and leave a block where it answers true to the step.
[[gnu::always_inline]] inline bool spike_left(double gone, double rest) {
    return std::fabs(gone) * SPIKE_SHARE > std::fabs(rest);
}

}  // namespace brenzo::core
