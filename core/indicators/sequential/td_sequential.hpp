// TD Sequential: (setup, countdown, direction) of the setup/countdown engine
// with the reference-close qualified countdown.
#pragma once
#include <array>

#include "core/indicators/sequential/td_count.hpp"

namespace brenzo::core {

struct SequentialAnswer {
    static std::array<double, 3> of(const CountdownEngine<ReferenceCloseRule>& e) {
        return {e.setup_value(), e.countdown_value(), e.direction()};
    }
};
using TdSequential = EngineClass<ReferenceCloseRule, SequentialAnswer>;

}  // namespace brenzo::core
