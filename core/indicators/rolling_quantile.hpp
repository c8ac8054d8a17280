// Order statistics over a sorted window: the linearly interpolated quantile
// and the absolute deviations from a centre, produced already sorted.
#pragma once
#include <span>
#include <vector>

namespace brenzo::core {

// Quantile q of m >= 1 ascending values: position (m - 1) * q, interpolated
// between its two neighbours as (b - a) * w + a. A weight of 0 answers a
// itself; a gap b - a that overflows is weighed as a * (1 - w) + b * w.
double interpolated_quantile(std::span<const double> s, double q);

// The absolute deviations of the ascending values s from c, in ascending
// order, by one merge outwards from the centre. `out` is the caller's scratch;
// its storage is reused.
void sorted_abs_deviations(std::span<const double> s, double c, std::vector<double>& out);

}  // namespace brenzo::core
