// TD Combo: the signed countdown of the setup/countdown engine with the combo
// bar (close beyond the previous close, low or high beyond the previous one)
// and no qualifier on the final count.
#pragma once
#include "core/indicators/sequential/td_count.hpp"

namespace brenzo::core {

using TdCombo = EngineClass<ComboRule, CountdownAnswer>;

}  // namespace brenzo::core
