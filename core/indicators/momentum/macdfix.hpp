// MACDFIX: MACD with its averages fixed at 12 and 26 bars and a signal period of its own.
#pragma once
#include <cstddef>
#include <utility>

#include "core/indicators/momentum/macd.hpp"

namespace brenzo::core {

struct MacdFix : MacdState {
    static Result<MacdFix> create(std::size_t signal) {
        Result<MacdState> r = MacdState::create_fix(signal);
        if (!r) return r.error();
        return MacdFix{std::move(r).value()};
    }
};

}  // namespace brenzo::core
