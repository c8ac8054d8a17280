// The spike rule of the running window sums. A value far beyond the rest of
// its window leaves rounding of its own size in a running sum (the others'
// low bits, or all of them, were lost while it was in): where a value leaves
// a sum whose rest is below SPIKE_SHARE of it, the window is summed again at
// once, so a spike that has left counts no more from that row on. On
// ordinary data the rest of a window never falls that far below one of its
// values, and the running sum keeps its bits.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

namespace brenzo::core {

// 2^-16: the rest keeps at least 37 of its bits against the value's rounding.
inline constexpr double SPIKE_SHARE = 0x1p-16;

// `gone` has left a running sum that now holds `rest`: true where the sum is
// to be summed again. A rest that is NaN (a difference of two sums that
// overflowed, or of such a sum and an infinite term) is summed again too, so
// it heals on the row its cause leaves. Whole-column kernels apply the same
// compare lane for lane and leave a block where it answers true to the step.
[[gnu::always_inline]] inline bool spike_left(double gone, double rest) {
    return !(std::fabs(rest) >= std::fabs(gone) * SPIKE_SHARE);
}

// The same for a sum of finite values, which is never NaN (an overflow
// leaves it infinite: the value that caused it marks the window, see
// BURST_BOUND).
[[gnu::always_inline]] inline bool spike_left_finite(double gone, double rest) {
    return std::fabs(gone) * SPIKE_SHARE > std::fabs(rest);
}

// 2^970, half a unit in the last place of the largest double: a sum that is
// finite cannot overflow by taking a value below it, so a value at or above
// it (or not finite) takes a step's slow road, where a sum it has carried
// past the largest double is marked to be summed again as it leaves.
inline constexpr double BURST_BOUND = 0x1p970;

// |x| < BURST_BOUND, at the cost of a finiteness test (and false for a NaN).
[[gnu::always_inline]] inline bool below_burst(double x) {
    // The sign shifted out: one constant for the compare, none for a mask.
    return std::bit_cast<std::uint64_t>(x) << 1 < std::bit_cast<std::uint64_t>(BURST_BOUND) << 1;
}

// 2^484, for sums of squares and products: a value below it less an anchor
// below it (a value or mean of such values) has its square and products
// below BURST_BOUND, so such sums cannot overflow by taking it.
inline constexpr double SQUARE_BURST_BOUND = 0x1p484;

// |x| < SQUARE_BURST_BOUND, at the cost of a finiteness test.
[[gnu::always_inline]] inline bool below_square_burst(double x) {
    return (std::bit_cast<std::int64_t>(x) & INT64_C(0x7FFFFFFFFFFFFFFF)) < std::bit_cast<std::int64_t>(SQUARE_BURST_BOUND);
}

}  // namespace brenzo::core
