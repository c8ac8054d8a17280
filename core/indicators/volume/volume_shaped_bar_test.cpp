/*
 * Feeds hand-made candles to Equivolume and CandleVolume to pin their price output and width
 * through warm-up, a window without volume and reset, then checks how MarketFacilitationIndex
 * treats bars without volume.
 */
#include "core/indicators/volume/volume_shaped_bar.hpp"

#include <array>
#include <optional>

#include "check.hpp"
#include "core/indicators/volume/candle_volume.hpp"
#include "core/indicators/volume/equivolume.hpp"
#include "core/indicators/volume/market_facilitation_index.hpp"

using namespace brenzo::core;

TEST(equivolume_and_candle_volume_widths) {
    Equivolume e = Equivolume::create(20).value();
    for (int i = 0; i < 19; ++i) CHECK(!e.update(Candle{1, 2, 1, 1, 0, 0}));
    std::optional<std::array<double, 2>> p = e.update(Candle{1, 3, 1, 2, 0, 0});
    CHECK(p && (*p)[0] == 2.0 && (*p)[1] == 0.0);  // a window without volume
    // The window now holds nineteen zeros and this 10, so its mean is 10 / 20.
    p = e.update(Candle{1, 3, 1, 2, 10, 0});
    CHECK(p && (*p)[1] == 20.0);  // 10 / 0.5
    CandleVolume c = CandleVolume::create(1).value();
    p = c.update(Candle{5, 6, 3, 4, 7, 0});
    CHECK(p && (*p)[0] == -1.0 && (*p)[1] == 1.0 && c.warmup_period() == 1);
    c.reset();
    CHECK(!c.is_ready());
}

TEST(market_facilitation_index_skips_volumeless_bars) {
    MarketFacilitationIndex m = MarketFacilitationIndex::create().value();
    CHECK(!m.update(Candle{1, 2, 1, 1, 0, 0}) && !m.is_ready());
    CHECK(*m.update(Candle{1, 3, 1, 2, 4, 0}) == 0.5);
    // The bar gets no answer of its own, but last_value keeps 0.5 and readiness stays.
    CHECK(!m.update(Candle{1, 3, 1, 2, 0, 0}) && m.is_ready() && m.last_value == 0.5);
    CHECK(*m.update(Candle{2, 2, 2, 2, 3, 0}) == 0.0);
}
