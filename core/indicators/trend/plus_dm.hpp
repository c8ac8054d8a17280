// PLUS_DM: the Wilder sum of the upward directional movement.
#pragma once
#include "core/blocks/directional_movement.hpp"

namespace brenzo::core {

using PlusDm = DmSum<true>;

}  // namespace brenzo::core
