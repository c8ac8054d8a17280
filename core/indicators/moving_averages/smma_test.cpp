// SMMA's column road against the streaming step.
#include "core/indicators/moving_averages/smma.hpp"

#include <cstddef>
#include <string>

#include "block_roads.hpp"
#include "check.hpp"

using namespace brenzo::core;

// A full state match needs the same phase, the same seeding progress and, once held, the same
// average.
TEST(smma_block_road_matches_updates) {
    using brenzo::testing::same_bits;
    auto same = [](const Smma& a, const Smma& b) {
        // value_ is left out until held, since update writes it first when the seed completes and
        // reset leaves it alone.
        return a.held == b.held && a.seed_count == b.seed_count && same_bits(a.seed_sum, b.seed_sum) &&
               (!a.held || same_bits(a.value_, b.value_));
    };
    for (std::size_t p : {1, 2, 14, 60})
        brenzo::testing::sweep_block_roads("SMMA(" + std::to_string(p) + ")",
                                           [p] { return Smma::create(p).value(); }, p, same);
}
