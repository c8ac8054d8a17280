/*
 * Runs one seeded series through two equally built T3 instances, one value at a time and as a
 * single batch. Outputs must agree bit for bit, with NaN standing for an absent answer. The final
 * state is compared too, so either path could carry on from the other.
 */
#include "core/indicators/t3.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/traits.hpp"

using namespace brenzo::core;

namespace {
// A random walk with NaN, infinities and overflowing values sprinkled in, so
// the chain meets every path: skipped inputs and non-finite stages.
std::vector<double> rough_series(std::size_t n, unsigned seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> step;
    std::vector<double> x(n);
    double s = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        s += step(g);
        x[i] = s;
        // Only x[i] is replaced; s stays finite, so the walk resumes from its own level on the
        // next row.
        if (i % 97 == 13) x[i] = std::nan("");
        if (i % 211 == 50) x[i] = std::numeric_limits<double>::infinity();
        if (i % 331 == 100) x[i] = 1.7e308;
        // Directly after +1.7e308, so the move between the two rows, -3.4e308, exceeds the double
        // range.
        if (i % 331 == 101) x[i] = -1.7e308;
    }
    return x;
}
}  // namespace

TEST(t3_batch_equals_updates_through_overflow) {
    const std::vector<double> x = rough_series(3000, 3);
    T3 a = T3::create(4, 0.7).value();
    T3 b = T3::create(4, 0.7).value();
    std::vector<double> out(x.size());
    b.batch(x.data(), x.size(), out.data(), out.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::optional<double> v = a.update(x[i]);
        if (v)
            CHECK_BITS(out[i], *v);
        else
            CHECK(std::isnan(out[i]));
    }
    for (std::size_t k = 0; k < 6; ++k) CHECK_BITS(a.e[k].value, b.e[k].value);
    CHECK(a.last == b.last);
}
