// MINUS_DI: the downward directional indicator.
#pragma once
#include "core/blocks/directional_movement.hpp"

namespace brenzo::core {

using MinusDi = DiLine<false>;

}  // namespace brenzo::core
