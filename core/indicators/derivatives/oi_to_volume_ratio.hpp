// Open interest against taker volume: oi / (buy + sell), 0.0 without volume.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct OiToVolumeRatio : Stateless<OiToVolumeRatio> {
    Result<double> update(double open_interest, double taker_buy_volume, double taker_sell_volume) {
        if (Status e = check_quantity(open_interest)) return *e;
        if (Status e = check_quantity(taker_buy_volume)) return *e;
        // The two volumes are tested separately, so a negative one cannot hide in a positive sum.
        if (Status e = check_quantity(taker_sell_volume)) return *e;
        seen = true;
        const double volume = taker_buy_volume + taker_sell_volume;
        // Neither volume is negative here, so the sum is zero only when both are: 100 / (30 + 20)
        // = 2.
        return volume > 0.0 ? open_interest / volume : 0.0;
    }
};

}  // namespace brenzo::core
