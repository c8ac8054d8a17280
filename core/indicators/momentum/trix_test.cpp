// TRIX's column road against the streaming step.
#include "core/indicators/momentum/trix.hpp"

#include <cfloat>
#include <cstddef>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"

namespace {

using namespace brenzo::core;
using brenzo::testing::same_bits;

// The counters compare by value and the doubles by bits, so a difference in the last place of a
// sum or average already makes two averages differ.
bool same_average(const ExponentialAverage& x, const ExponentialAverage& y) {
    return x.seeded == y.seeded && x.seed_count == y.seed_count && same_bits(x.seed_sum, y.seed_sum) &&
           same_bits(x.value, y.value);
}

bool same_state(const Trix& a, const Trix& b) {
    // Equal presence is settled first, so the next line may read b.previous once a.previous is
    // known to hold a value.
    if (a.previous.has_value() != b.previous.has_value() || a.ready != b.ready) return false;
    if (a.previous && !same_bits(*a.previous, *b.previous)) return false;
    return same_average(a.e1, b.e1) && same_average(a.e2, b.e2) && same_average(a.e3, b.e3);
}

}  // namespace

TEST(trix_block_road_matches_updates) {
    // For periods 1, 2 and 30 the expression 3 * p - 1 passes 2, 5 and 89.
    for (std::size_t p : {1, 2, 30})
        brenzo::testing::sweep_block_roads("TRIX(" + std::to_string(p) + ")",
                                           [p] { return Trix::create(p).value(); }, 3 * p - 1, same_state);
}

// A column that crosses zero (so the previous triple average is zero or
// near it) and one whose averages overflow and stay infinite.
TEST(trix_block_road_zero_and_overflow) {
    std::vector<double> x(2000);
    // Rows 0 to 24 of each 50 are zero; rows 25 to 49 alternate, 1e-300 on odd rows and -1e-300 on
    // even ones.
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = i % 50 < 25 ? 0.0 : (i % 2 ? 1e-300 : -1e-300);
    brenzo::testing::batch_matches_updates("TRIX(1) at zero", [] { return Trix::create(1).value(); }, {}, x, {},
                                           same_state);
    std::vector<double> y = brenzo::testing::walk(2000, 4);
    // The five huge rows, 900 to 904, sit inside an ordinary walk, so the rows after them run on
    // whatever state they leave.
    for (std::size_t k = 900; k < 905; ++k) y[k] = DBL_MAX;
    for (std::size_t p : {1, 5})
        brenzo::testing::batch_matches_updates("TRIX(" + std::to_string(p) + ") overflowing",
                                               [p] { return Trix::create(p).value(); }, {}, y, {}, same_state);
}
