#include "core/blocks/directional_movement.hpp"

#include <string>
#include <vector>

#include "block_roads.hpp"
#include "check.hpp"
#include "core/indicators/trend/adx.hpp"
#include "core/indicators/trend/dx.hpp"
#include "core/indicators/trend/minus_di.hpp"
#include "core/indicators/trend/plus_di.hpp"

using namespace brenzo::core;
using brenzo::testing::Bars;
using brenzo::testing::candle_batch_matches_steps;
using brenzo::testing::random_bars;
using brenzo::testing::spoil_bar;

namespace {
// Each class over clean bars, in pieces and after updates, and with a bad bar
// where the roads change hands (the warm-up, a group of four, a block of 2048)
// or inside a block.
template <class Indicator, std::size_t W>
void against_steps(const char* cls) {
    const std::size_t n = 9000;
    const std::size_t bad_rows[] = {0, 1, 2, 5, 13, 14, 15, 16, 27, 28, 29, 30, 31, 2047, 2048, 2049, 4100, 8999};
    for (std::size_t p : {1u, 2u, 3u, 14u, 50u}) {
        const std::string name = std::string(cls) + "(" + std::to_string(p) + ")";
        auto make = [p] { return Indicator::create(p).value(); };
        const Bars clean = random_bars(n, p);
        candle_batch_matches_steps<Indicator, W>(name + " clean", make, clean, 0);
        candle_batch_matches_steps<Indicator, W>(name + " split", make, clean, 0, {3, 2048, 2051, 5000});
        candle_batch_matches_steps<Indicator, W>(name + " continued", make, clean, 40);
        int how = 0;
        for (std::size_t at : bad_rows) {
            Bars b = clean;
            spoil_bar(b, at, how++);
            candle_batch_matches_steps<Indicator, W>(name + " bad row " + std::to_string(at), make, b, 0);
        }
    }
}
}  // namespace

TEST(adx_batch_is_the_streaming_step) { against_steps<Adx, 3>("ADX"); }
TEST(dx_batch_is_the_streaming_step) { against_steps<Dx, 1>("DX"); }
TEST(plus_di_batch_is_the_streaming_step) { against_steps<PlusDi, 1>("PLUS_DI"); }
TEST(minus_di_batch_is_the_streaming_step) { against_steps<MinusDi, 1>("MINUS_DI"); }
