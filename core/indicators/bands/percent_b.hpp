// PercentB: where the value stands within its Bollinger band (0 at the lower band, 1 at the upper).
#pragma once
#include <cstddef>
#include <utility>

#include "core/indicators/bands/bollinger_state.hpp"

namespace brenzo::core {

struct PercentB : BollingerReading {
    static Result<PercentB> create(std::size_t period, double multiplier) {
        Result<BollingerReading> r = BollingerReading::create(Kind::PercentB, period, multiplier);
        if (!r) return r.error();
        return PercentB{std::move(r).value()};
    }
};

}  // namespace brenzo::core
