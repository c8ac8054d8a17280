// CompositeProfile: ValueArea's reading of the last `period` candles with
// the value area's ends at their bin centres.
#pragma once
#include "core/indicators/profiles/value_area.hpp"

namespace brenzo::core {

using CompositeProfile = RollingProfile<ValueAreaReading<false>>;

}  // namespace brenzo::core
