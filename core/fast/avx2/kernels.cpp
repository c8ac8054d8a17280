// The kernels of the avx2 set, built with -mavx2 -mfma.
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

#define BRZ_SET avx2
#define BRZ_SET_NAME "avx2"
#define BRZ_SET_NEEDS CpuLevel::Avx2
#define BRZ_SET_LAYER "core/fast/avx2/vector.inc"
#include "core/fast/kernels/unit.inc"
