#include "core/indicators/volume/better_volume.hpp"

#include <optional>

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
