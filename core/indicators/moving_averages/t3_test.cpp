/*
 * Holds T3's column batch to its one-row update, in values and in the state left behind. One test
 * runs both over a hostile series and compares them row by row; the other hands a factory and a
 * state comparison to the shared sweep for several periods and volume factors.
 */
#include "core/indicators/moving_averages/t3.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/traits.hpp"

using namespace brenzo::core;
using brenzo::testing::same_bits;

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
        // Only x[i] is replaced while s walks on, so ordinary values return after a spoiled row.
        // Where two of these rules meet, the later one wins.
        if (i % 97 == 13) x[i] = std::nan("");
        if (i % 211 == 50) x[i] = std::numeric_limits<double>::infinity();
        if (i % 331 == 100) x[i] = 1.7e308;
        // Next to the row before it this makes a jump of 3.4e308, more than a double can hold.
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
        // update gives nothing for a skipped input or an overflowed early stage; the column must
        // then read NaN.
        if (v)
            CHECK_BITS(out[i], *v);
        else
            CHECK(std::isnan(out[i]));
    }
    for (std::size_t k = 0; k < 6; ++k) CHECK_BITS(a.e[k].value, b.e[k].value);
    CHECK(a.last == b.last);
}

TEST(t3_block_road_matches_updates) {
    auto same = [](const T3& a, const T3& b) {
        // Presence has to agree before either value is read.
        if (a.last.has_value() != b.last.has_value() || (a.last && !same_bits(*a.last, *b.last))) return false;
        for (std::size_t k = 0; k < 6; ++k) {
            const ExponentialAverage &x = a.e[k], &y = b.e[k];
            if (x.seeded != y.seeded || x.seed_count != y.seed_count || !same_bits(x.seed_sum, y.seed_sum) ||
                !same_bits(x.value, y.value))
                return false;
        }
        return true;
    };
    // Six stages each hold back p - 1 rows, so p = 5 first answers at row 25. The factors 0.0 and
    // 1.0 are the ends of the range create accepts.
    for (std::size_t p : {1, 2, 5, 30})
        for (double v : {0.0, 0.7, 1.0})
            brenzo::testing::sweep_block_roads("T3(" + std::to_string(p) + ", " + std::to_string(v) + ")",
                                               [p, v] { return T3::create(p, v).value(); }, 6 * p - 5, same);
}
