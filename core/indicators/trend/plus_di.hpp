// PLUS_DI: the upward directional indicator.
#pragma once
#include "core/blocks/directional_movement.hpp"

namespace brenzo::core {

using PlusDi = DiLine<true>;

}  // namespace brenzo::core
