// Deterministic pair series for the pair family's tests.
#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

namespace brenzo::testing {

struct PairSeries {
    std::vector<double> a, b;
};

// b a wandering level near 50; a = 1.3 b + 0.5 plus a reverting wobble, both
// multiplied by `scale`.
inline PairSeries cointegrated_pair(std::size_t n, double scale) {
    PairSeries s;
    double level = 50.0, wobble = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        const double x = static_cast<double>(t);
        level += std::sin(0.9 * x) + 0.4 * std::cos(2.3 * x);
        wobble = 0.4 * wobble + std::sin(1.7 * x + 0.3);
        s.b.push_back(level * scale);
        s.a.push_back((1.3 * level + 0.5 + wobble) * scale);
    }
    return s;
}

inline bool close_rel(double x, double y, double rel) { return std::fabs(x - y) <= rel * std::fabs(y); }

}  // namespace brenzo::testing
