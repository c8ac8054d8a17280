#include "core/indicators/stops/price_stop.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "check.hpp"
#include "core/indicators/stops/percentage_trailing_stop.hpp"
#include "core/indicators/stops/renko_trailing_stop.hpp"
#include "core/indicators/stops/step_trailing_stop.hpp"

using namespace brenzo::core;

namespace {
template <class S>
void expect(S s, const std::vector<double>& in, const std::vector<double>& out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::optional<double> v = s.update(in[i]);
        CHECK(v.has_value());
        CHECK_BITS(*v, out[i]);
    }
}
}  // namespace

TEST(percentage_stop_reverses_on_a_strict_crossing) {
    // 5% of 100, 110; equal to the stop keeps the side; 104 flips short; 110 flips long.
    expect(PercentageTrailingStop::create(5.0).value(), {100, 110, 104.5, 104, 106, 110},
           {95, 104.5, 104.5, 104 + (104 * 5.0) / 100.0, 104 + (104 * 5.0) / 100.0, 104.5});
    expect(PercentageTrailingStop::create(5.0).value(), {-100}, {-105});
    expect(PercentageTrailingStop::create(150.0).value(), {100}, {-50});
    PercentageTrailingStop s = PercentageTrailingStop::create(5.0).value();
    CHECK(!s.update(std::nan("")));
    CHECK(!s.is_ready());
    CHECK_EQ(*s.update(100.0), 95.0);
}

TEST(step_stop_keeps_to_its_grid) {
    expect(StepTrailingStop::create(1.0).value(), {10.25, 12.75, 10.5, 11.5, 12.25}, {9, 11, 12, 12, 11});
    expect(StepTrailingStop::create(1.0).value(), {10.0}, {9.0});
    expect(StepTrailingStop::create(0.5).value(), {10.3}, {9.5});
    expect(StepTrailingStop::create(1.0).value(), {-2.5}, {-4.0});
    // A price on the long stop keeps the side and the stop.
    expect(StepTrailingStop::create(1.0).value(), {10.5, 9.0}, {9.0, 9.0});
}

TEST(renko_stop_moves_in_whole_bricks) {
    RenkoTrailingStop s = RenkoTrailingStop::create(1.0).value();
    expect(s, {10.25, 11.0, 11.5, 13.0, 10.0, 9.5, 11.5}, {9.25, 9.25, 10.25, 11.25, 11.0, 11.0, 10.5});
    CHECK_EQ(*s.update(10.25), 9.25);
    CHECK_EQ(*s.update(12.75), 11.25);  // two bricks at once: anchor 12.25
    CHECK_EQ(*s.level, 12.25);
    s.reset();
    CHECK(!s.is_ready() && s.long_side);
}

namespace {
// Prices that try the screens at their edges: brick counts a hair below and
// above whole numbers (the fraction within 2^-60 to 2^-4 of one), of a few
// bricks and of about 2^20, where the count's own rounding is largest within
// the screens' count cap; prices on the stop and a hair beyond it; decimal
// grids; a trend that keeps taking the anchor out of the reach its screens
// hold for; jumps of more bricks than the count cap; spikes that leave; rows
// that are not finite.
std::vector<double> renko_edge_prices(double block, double start, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
    std::vector<double> xs{start};
    double a = start;  // a price near where the anchor is, for the next one
    for (int i = 0; i < 6000; ++i) {
        const double r = unit();
        const double near_whole = std::ldexp(1.0, -4 - static_cast<int>(unit() * 56.0));
        const double up = unit() < 0.5 ? 1.0 : -1.0;
        double x;
        if (r < 0.45) {  // a count just below or just above a whole number of bricks
            const double g = std::floor(unit() * 4.0) + (r < 0.1 ? 0x1p20 - 4.0 : 1.0);
            x = a + up * (g + (unit() < 0.5 ? -near_whole : near_whole)) * block;
        } else if (r < 0.6) {  // on the last price's grid line, a hair either side
            x = xs.back() + up * block * (1.0 + (unit() < 0.5 ? near_whole : 0.0));
        } else if (r < 0.75) {  // a decimal grid of tenths of a brick
            x = std::floor(a / block) * block + std::floor(unit() * 30.0 - 15.0) * (block / 10.0);
        } else if (r < 0.85) {  // an ordinary move
            x = a + (unit() - 0.5) * 3.0 * block;
        } else if (r < 0.93) {  // the trend: the anchor leaves its reach
            x = a * 1.5 + block;
        } else if (r < 0.96) {  // a jump of 2^24 bricks
            x = a + up * 0x1p24 * block;
        } else if (r < 0.97) {  // a spike, which the next prices leave
            x = up * 1e20 * (std::fabs(a) + block);
            xs.push_back(x);
            continue;
        } else {
            x = r < 0.98 ? std::nan("") : (r < 0.99 ? INFINITY : -INFINITY);
        }
        xs.push_back(x);
        if (std::isfinite(x) && std::fabs(x) < 1e300) a = x;
        if (std::fabs(a) > std::fabs(start) * 1e6 + 1e9 * block) a = start;  // back from far out
    }
    return xs;
}

// Feeds the prices to an object that keeps its screens and to one whose
// screens are cleared before each price, so that it takes the exact step on
// every row: the answers and the states agree bit for bit. Answers the
// exact step's answers (NaN where none).
std::vector<double> expect_exact_answers(double block, const std::vector<double>& xs) {
    RenkoTrailingStop exact = RenkoTrailingStop::create(block).value();
    RenkoTrailingStop screened = exact;
    std::vector<double> want;
    for (const double x : xs) {
        exact.screens = RenkoTrailingStop::Screens{};
        const std::optional<double> e = exact.update(x);
        const std::optional<double> s = screened.update(x);
        CHECK_EQ(s.has_value(), e.has_value());
        want.push_back(e ? *e : NO_VALUE);
        CHECK_BITS(s.value_or(NO_VALUE), want.back());
        CHECK_BITS(screened.level.value_or(-1.0), exact.level.value_or(-1.0));
        CHECK_EQ(screened.long_side, exact.long_side);
    }
    return want;
}
}  // namespace

TEST(renko_screens_decide_as_the_exact_step) {
    // On the update road, the column road, and the column road in two parts.
    const struct {
        double block, start;
    } grids[] = {{0.1, 0.3},  {0.3, 100.0},   {0.01, 20.0},     {0.07, -3.0},  {1.0, 0.0},
                 {0.25, 4e5}, {1e-6, 1e6},    {2.5e-7, 2.5e-5}, {1e3, 1e9},    {0x1p-980, 0x1p-975},
                 {1e-300, 1.0}, {1e290, 1e299}};
    std::uint64_t seed = 1;
    for (const auto& grid : grids) {
        const std::vector<double> xs = renko_edge_prices(grid.block, grid.start, seed++);
        const std::vector<double> want = expect_exact_answers(grid.block, xs);
        RenkoTrailingStop one = RenkoTrailingStop::create(grid.block).value();
        for (const double x : xs) one.update(x);
        for (std::size_t cut : {xs.size(), xs.size() / 3}) {
            RenkoTrailingStop col = RenkoTrailingStop::create(grid.block).value();
            std::vector<double> got(xs.size());
            col.batch(xs.data(), cut, got.data(), cut);
            col.batch(xs.data() + cut, xs.size() - cut, got.data() + cut, xs.size() - cut);
            for (std::size_t i = 0; i < xs.size(); ++i) CHECK_BITS(got[i], want[i]);
            CHECK_EQ(col.long_side, one.long_side);
            CHECK_BITS(*col.level, *one.level);
            CHECK_BITS(col.stop, one.stop);
        }
    }
}

TEST(renko_screens_hold_where_the_rounding_is_widest) {
    // The bricks' rounding grows with the anchor and the count: widest for a
    // move from one end of the screens' reach to the other (an anchor at -P,
    // a move of about 3P). Counts a hair below whole numbers there, on both
    // sides, must answer as the exact step does.
    for (const double block : {0.1, 0.3, 1.0, 0.07}) {
        for (const double bricks : {0x1p10, 0x1p20, 0x1p26, 0x1p30, 0x1p36}) {
            const double p = bricks * block;
            for (int e = 3; e <= 56; ++e) {
                const double hair = std::ldexp(1.0, -e);
                for (const double g : {std::floor(2.9 * bricks), std::floor(3.0 * bricks) + 1.0}) {
                    // Long: anchor -p, a rise of g + 1 - hair bricks. Short:
                    // anchor p (long), a fall of a few bricks turns it short,
                    // then a fall of g + 1 - hair bricks.
                    expect_exact_answers(block, {-p, -p + (g + 1.0 - hair) * block});
                    expect_exact_answers(block, {p, p - 2.5 * block, (p - 2.5 * block) - (g + 1.0 - hair) * block});
                }
            }
        }
    }
}

TEST(renko_screens_follow_the_anchor_out_of_their_reach) {
    // A move of a million bricks takes the anchor far beyond the reach its
    // screens were set for, long (from 1) and short (from 0.5, after a turn
    // at it). Prices then within the far anchor's tie of the stop (a gap the
    // decimals make zero there, far above the first anchor's tie) or of a
    // brick's move, and a tick beyond the stop, must answer as the exact step
    // does.
    for (const double block : {0.1, 0.3, 1.0}) {
        for (const double side : {1.0, -1.0}) {
            const std::vector<double> run = side > 0 ? std::vector<double>{1.0, 1.0 + 1e6 * block}
                                                     : std::vector<double>{1.0, 0.5, 0.5 - 1e6 * block};
            const double a = run.back(), stop = a - side * block;
            for (const double probe : {stop - side * std::fabs(stop) * 0x1p-50, stop - side * std::fabs(stop) * 1e-12,
                                       a + side * (block - 1e-10), a + side * (block - 1e-12), stop - side * 0.01}) {
                std::vector<double> xs = run;
                xs.push_back(probe);
                expect_exact_answers(block, xs);
            }
        }
    }
}
