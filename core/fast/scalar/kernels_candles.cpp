// The scalar set's candlestick pattern kernels.
#include "core/indicators/candlestick/patterns.hpp"

#include "core/fast/scalar/set.inc"
#define BRZ_SET_PART BRZ_PART_CANDLES
#include "core/fast/kernels/unit.inc"
