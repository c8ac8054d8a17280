// Liquidation features of one observation: (long, short, net, total,
// imbalance), the imbalance net / total and 0.0 without liquidations.
#pragma once
#include <array>

#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct LiquidationFeatures : Stateless<LiquidationFeatures> {
    Result<std::array<double, 5>> update(double long_liquidation, double short_liquidation) {
        if (Status e = check_quantity(long_liquidation)) return *e;
        if (Status e = check_quantity(short_liquidation)) return *e;
        seen = true;
        const double net = long_liquidation - short_liquidation;
        const double total = long_liquidation + short_liquidation;
        return std::array<double, 5>{long_liquidation, short_liquidation, net, total,
                                     total == 0.0 ? 0.0 : net / total};
    }
};

}  // namespace brenzo::core
