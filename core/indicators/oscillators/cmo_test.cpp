// CMO's column road against the streaming step.
#include "core/indicators/oscillators/cmo.hpp"

#include <cfloat>
#include <cstddef>
#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"

namespace {

using namespace brenzo::core;
using brenzo::testing::same_bits;

// Presence and sizes are compared before contents, so no empty optional is read and the pair loop
// stays inside both windows. A test on x.prev alone is enough because both sides are known to
// agree on it by then.
bool same_state(const Cmo& a, const Cmo& b) {
    const CmoState &x = a.s, &y = b.s;
    if (x.prev.has_value() != y.prev.has_value() || x.last.has_value() != y.last.has_value()) return false;
    if ((x.prev && !same_bits(*x.prev, *y.prev)) || (x.last && !same_bits(*x.last, *y.last))) return false;
    if (!same_bits(x.gain_sum, y.gain_sum) || !same_bits(x.loss_sum, y.loss_sum)) return false;
    if (x.overflow_steps != y.overflow_steps || x.pairs.size() != y.pairs.size()) return false;
    for (std::size_t k = 0; k < x.pairs.size(); ++k)
        if (!same_bits(x.pairs[k].gain, y.pairs[k].gain) || !same_bits(x.pairs[k].loss, y.pairs[k].loss))
            return false;
    return true;
}

}  // namespace

// A period of p needs p changes, hence p + 1 prices before the first answer.
TEST(cmo_block_road_matches_updates) {
    for (std::size_t p : {1, 2, 14, 50})
        brenzo::testing::sweep_block_roads("CMO(" + std::to_string(p) + ")", [p] { return Cmo::create(p).value(); },
                                           p + 1, same_state);
}

// Changes of zero (of either sign) in long flat stretches, and changes that
// overflow: the sums go infinite, then heal once the change has left.
TEST(cmo_block_road_flat_and_overflowing_columns) {
    std::vector<double> x = brenzo::testing::walk(3000, 8);
    // A step from 0.0 to -0.0 is a change of -0.0, the other steps here give 0.0.
    for (std::size_t k = 600; k < 1300; ++k) x[k] = k % 3 ? 0.0 : -0.0;
    // The fall between these two rows is -2 * DBL_MAX, which overflows to -infinity. Non-finite
    // sums make batch leave the kernel for cmo_step.
    x[1800] = DBL_MAX;
    x[1801] = -DBL_MAX;
    x[2300] = 1e308;
    x[2301] = -1e308;
    for (std::size_t p : {3, 14})
        brenzo::testing::batch_matches_updates("CMO(" + std::to_string(p) + ") flat and overflowing",
                                               [p] { return Cmo::create(p).value(); }, {}, x, {}, same_state);
}
