// MINUS_DM: the Wilder sum of the downward directional movement.
#pragma once
#include "core/blocks/directional_movement.hpp"

namespace brenzo::core {

using MinusDm = DmSum<false>;

}  // namespace brenzo::core
