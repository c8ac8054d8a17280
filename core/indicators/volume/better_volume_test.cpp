#include "core/indicators/volume/better_volume.hpp"

#include <optional>
#include <utility>

#include "check.hpp"

using namespace brenzo::core;

namespace {
// A bar of range r and volume v; `up` closes at its high, else at its low.
Candle bar(double r, double v, bool up = true) { return Candle{up ? 10 : 10 + r, 10 + r, 10, up ? 10 + r : 10, v, 0}; }

double third_code(const Candle& third) {
    BetterVolume b = BetterVolume::create(3).value();
    CHECK(!b.update(bar(1, 10)) && !b.update(bar(1, 10)));
    return *b.update(third);
}
}  // namespace

TEST(better_volume_codes) {
    CHECK(third_code(bar(2, 30)) == 4.0);                     // climax and churn
    CHECK(third_code(bar(4, 20, false)) == -3.0);             // climax on a down bar
    CHECK(third_code(Candle{12, 14, 10, 12, 20, 0}) == 3.0);  // close = open counts as up
    CHECK(third_code(bar(0.5, 8)) == 2.0);                    // churn: 16 per unit
    CHECK(third_code(bar(2, 4)) == 1.0);                      // low volume
    CHECK(third_code(bar(1, 10)) == 0.0);                     // ties count for nothing
}

TEST(better_volume_flat_bars_and_period_one) {
    BetterVolume b = BetterVolume::create(2).value();
    b.update(bar(0, 5));
    CHECK(*b.update(bar(0, 3)) == 1.0);  // product 0 ties, never churn, 3 < 5
    CHECK(*b.update(bar(0, 4)) == 0.0);
    BetterVolume one = BetterVolume::create(1).value();
    CHECK(*one.update(bar(1, 1)) == 4.0 && *one.update(bar(0, 1)) == 3.0);
    CHECK(BetterVolume::create(14).value().warmup_period() == 14);
}

TEST(better_volume_ties_of_the_decimals) {
    // 10.05 - 10.02 and 10.03 - 10.00 are both 0.03 but round apart: with
    // equal volumes neither bar beats the other, in either order; a tick more
    // range is a climax, a tick less churn.
    const Candle a{10.05, 10.05, 10.02, 10.02, 100.0, 0};
    const Candle c{10.03, 10.03, 10.0, 10.0, 100.0, 0};
    CHECK((a.high - a.low) * 100.0 != (c.high - c.low) * 100.0);
    for (const auto& [first, then] : {std::pair{a, c}, std::pair{c, a}}) {
        BetterVolume b = BetterVolume::create(2).value();
        b.update(first);
        CHECK(*b.update(then) == 0.0);
    }
    BetterVolume wide = BetterVolume::create(2).value();
    wide.update(a);
    CHECK(*wide.update(Candle{10.04, 10.04, 10.0, 10.0, 100.0, 0}) == -3.0);
    BetterVolume narrow = BetterVolume::create(2).value();
    narrow.update(a);
    CHECK(*narrow.update(Candle{10.02, 10.02, 10.0, 10.0, 100.0, 0}) == 2.0);
}
