// Ties of prices written on a decimal grid. Such prices are not exact in
// binary, so two sums equal as decimals can round apart; where a rule tests
// one against the other, a difference within the rounding bound of the sums
// that made it counts as none. The bounds are relative to the magnitude of
// the values compared, so the same data times 2^k decide alike.
#pragma once
#include <cmath>
#include <cstddef>

namespace brenzo::core {

// The unit roundoff of a double.
inline constexpr double ROUNDOFF = 0x1p-53;

// The rounding bound, relative to the largest magnitude of the values, of a
// mean of a window of n values kept as a running sum that is re-summed every
// laps * n values: the re-sum (n - 1 roundings) and the 2 * laps * n
// additions and take-aways since, each by at most ROUNDOFF of the sum (at
// most n times the largest magnitude), the values' own rounding and the
// division; doubled.
inline constexpr double mean_tie(std::size_t n, std::size_t laps) {
    return 2.0 * ((2.0 * static_cast<double>(laps) + 1.0) * static_cast<double>(n) + 3.0) * ROUNDOFF;
}

// Two differences of prices (each at most twice the prices' largest
// magnitude m) compare within DIFFERENCE_TIE * m: the rounding of the prices
// and of the two differences, at most 4 units of 2^-52 of m, doubled.
inline constexpr double DIFFERENCE_TIE = 0x1p-49;

// Whether the difference of prices a exceeds the difference b by more than
// their rounding, m being the largest magnitude of the prices.
inline bool difference_exceeds(double a, double b, double m) { return a - b > m * DIFFERENCE_TIE; }

// Whether a exceeds b by more than rel times the larger of their magnitudes
// (a > b where rel is 0).
inline bool exceeds(double a, double b, double rel) {
    const double m = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    return a - b > m * rel;
}

}  // namespace brenzo::core
