// The candlestick patterns' kernels of the avx2 set (core/fast/avx2/kernels.cpp
// gives its flags and layer).
#include "core/indicators/candlestick/patterns.hpp"

#define BRZ_SET_PART BRZ_PART_CANDLES
#include "core/fast/avx2/kernels.cpp"
