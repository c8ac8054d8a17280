// The signed size of each trade: + for a buy, - for a sell.
#pragma once
#include "core/blocks/input_frame.hpp"
#include "core/inputs/trade.hpp"

namespace brenzo::core {

struct SignedVolume : Stateless<SignedVolume>, TradeInput<SignedVolume> {
    double step(const Trade& t) {
        seen = true;
        return signed_size(t);
    }
};

}  // namespace brenzo::core
