// BollingerBandwidth: the width of the Bollinger band relative to its mean.
#pragma once
#include <cstddef>
#include <utility>

#include "core/indicators/bands/bollinger_state.hpp"

namespace brenzo::core {

struct BollingerBandwidth : BollingerReading {
    static Result<BollingerBandwidth> create(std::size_t period, double multiplier) {
        Result<BollingerReading> r = BollingerReading::create(Kind::Bandwidth, period, multiplier);
        if (!r) return r.error();
        return BollingerBandwidth{std::move(r).value()};
    }
};

}  // namespace brenzo::core
