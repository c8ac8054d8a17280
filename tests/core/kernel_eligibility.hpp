// The eligibility sweep of a one-column kernel: each case plants one value in
// a column of prices and feeds `before` to two twins, then runs batch_fast on
// one and batch on the other. Where the kernel must run, `kernel_result`
// checks its fingerprint; where it must decline, batch_fast must give batch's
// answer bit for bit and leave batch's state (`same_state`).
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "kernel_twins.hpp"

namespace brenzo::testing {

// A random walk of normal steps of deviation 0.5 from 100.
inline std::vector<double> prices(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> step(0.0, 0.5);
    std::vector<double> x(n);
    double v = 100.0;
    for (double& y : x) y = v = v + step(g);
    return x;
}

struct EligibilityCase {
    const char* name;
    std::size_t p;
    std::vector<double> before;
    std::size_t n;
    std::size_t pos;  // where `value` is planted (when n > pos)
    double value;
    bool kernel;
};

// `make(p)` builds the indicator; the column of a case is prices(n, seed + n).
template <class Indicator, class Make, class KernelResult, class SameState>
void check_kernel_eligibility(const std::vector<EligibilityCase>& cases, std::uint64_t seed, Make make,
                              KernelResult kernel_result, SameState same_state) {
    for (const EligibilityCase& c : cases) {
        auto x = prices(c.n, seed + c.n);
        if (c.pos < c.n) x[c.pos] = c.value;
        const FastRun<Indicator> r = run_twins<Indicator>([&] { return make(c.p); }, c.before, x);
        if (c.kernel) {
            kernel_result(r, x, c.p, c.name);
            continue;
        }
        std::size_t bad = 0;
        for (std::size_t i = 0; i < r.out_fast.size(); ++i) bad += !same_bits(r.out_fast[i], r.out_exact[i]);
        if (bad) fail(__FILE__, __LINE__, std::string("exact path: ") + c.name);
        same_state(r.fast, r.exact);
    }
}

}  // namespace brenzo::testing
