// TD Countdown: the signed countdown of the sequential setup/countdown engine
// alone.
#pragma once
#include "core/indicators/sequential/td_count.hpp"

namespace brenzo::core {

using TdCountdown = EngineClass<ReferenceCloseRule, CountdownAnswer>;

}  // namespace brenzo::core
