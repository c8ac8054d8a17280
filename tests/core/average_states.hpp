// Test helpers for the roads over averages: states compared bit for bit, and
// one column of a three-output indicator as a one-output one for the sweeps
// of block_roads.hpp.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "check.hpp"
#include "core/indicators/sma.hpp"
#include "core/numeric.hpp"

namespace brenzo::testing {

inline bool same_average(const core::ExponentialAverage& x, const core::ExponentialAverage& y) {
    return x.seeded == y.seeded && x.seed_count == y.seed_count && same_bits(x.seed_sum, y.seed_sum) &&
           same_bits(x.value, y.value);
}

// The window oldest first, where the head stands, the sum and the counts.
inline bool same_mean(const core::RunningMean& a, const core::RunningMean& b) {
    if (a.filled != b.filled || a.since_reseed != b.since_reseed || !same_bits(a.sum, b.sum) || a.head != b.head)
        return false;
    for (std::size_t j = 0; j < a.filled; ++j) {
        const std::size_t k = (a.head + a.period - a.filled + j) % a.period;
        if (!same_bits(a.ring[k], b.ring[k])) return false;
    }
    return true;
}

// Column K of an indicator whose update answers three values and whose batch
// writes rows of three.
template <int K, class T>
struct RowColumn {
    T s;
    std::optional<double> update(double x) {
        const auto t = s.update(x);
        return t ? std::optional<double>((*t)[K]) : std::nullopt;
    }
    void batch(const double* in, std::size_t n, double* out, std::size_t) {
        std::vector<double> rows(3 * n, -7.0);
        s.batch(in, n, rows.data(), rows.size());
        for (std::size_t i = 0; i < n; ++i) out[i] = rows[3 * i + K];
    }
};

}  // namespace brenzo::testing
