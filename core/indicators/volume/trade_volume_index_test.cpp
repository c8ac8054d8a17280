/*
 * Checks the trade volume index on hand-computed bars, for how its direction is set, kept and
 * reset, and which ticks create refuses.
 */
#include "core/indicators/volume/trade_volume_index.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "check.hpp"

using namespace brenzo::core;

TEST(trade_volume_index_direction_needs_a_move_beyond_the_tick) {
    TradeVolumeIndex t = TradeVolumeIndex::create(0.25).value();
    const double closes[] = {10, 10.1, 10.5, 10.4, 10.0, 10.25};
    const double volumes[] = {100, 50, 40, 30, 20, 10};
    std::vector<std::optional<double>> out;
    for (int i = 0; i < 6; ++i) out.push_back(t.step(closes[i], volumes[i]));
    CHECK(!out[0]);
    // 10.1 stays within the tick, so the direction is still 0; 10.5 sets +1, 10.4 keeps it (40 +
    // 30), 10.0 flips it (70 - 20).
    CHECK(*out[1] == 0.0 && *out[2] == 40.0 && *out[3] == 70.0 && *out[4] == 50.0);
    CHECK(*out[5] == 40.0);  // +0.25 exactly keeps distribution
    t.reset();
    // Reset clears the direction but keeps the configured tick.
    CHECK(!t.is_ready() && t.min_tick() == 0.25 && t.flow_sign == 0.0);
}

TEST(trade_volume_index_refuses_bad_ticks) {
    const CoreError bad = CoreError::invalid_parameter("trade volume index min_tick must be finite and non-negative");
    for (double tick : {-0.01, std::nan(""), HUGE_VAL}) CHECK(TradeVolumeIndex::create(tick).error() == bad);
    // -0.0 < 0.0 is false, so negative zero passes.
    CHECK(TradeVolumeIndex::create(0.0).ok() && TradeVolumeIndex::create(-0.0).ok());
}
