#include "core/indicators/stops/price_stop.hpp"

#include <cmath>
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
