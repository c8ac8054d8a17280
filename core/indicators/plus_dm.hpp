// PLUS_DM: the Wilder sum of the upward directional movement.
#pragma once
#include "core/indicators/directional_movement.hpp"

namespace brenzo::core {

using PlusDm = DmSum<true>;

}  // namespace brenzo::core
