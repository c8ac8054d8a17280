// Shared scaffolding of the kernel tests: the edge values they feed, and a run
// of batch_fast on one object beside batch on its twin.
#pragma once
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace brenzo::testing {

inline const double INF = std::numeric_limits<double>::infinity();
inline const double QNAN = std::numeric_limits<double>::quiet_NaN();
inline const double ABOVE_BOUND = std::nextafter(1e100, INF);  // 1.0000000000000002e100

inline double answer(std::optional<double> v) { return v ? *v : QNAN; }

// Two objects fed the same `before` inputs; then batch_fast on one and batch
// on the other over `x`, into outputs pre-filled with a sentinel.
template <class Indicator>
struct FastRun {
    Indicator fast, exact;
    std::vector<double> out_fast, out_exact;
};

template <class Indicator, class Make>
FastRun<Indicator> run_twins(Make&& make, const std::vector<double>& before, const std::vector<double>& x) {
    FastRun<Indicator> r{make(), make(), std::vector<double>(x.size(), -7.0), std::vector<double>(x.size(), -7.0)};
    for (double v : before) {
        r.fast.update(v);
        r.exact.update(v);
    }
    r.fast.batch_fast(x.data(), x.size(), r.out_fast.data(), x.size());
    r.exact.batch(x.data(), x.size(), r.out_exact.data(), x.size());
    return r;
}

}  // namespace brenzo::testing
