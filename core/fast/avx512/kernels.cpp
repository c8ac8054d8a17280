// The kernels of the avx512 set, built with -mavx512f -mavx2 -mfma
// -mprefer-vector-width=256.
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

#define BRZ_SET avx512
#define BRZ_SET_NAME "avx512"
#define BRZ_SET_NEEDS CpuLevel::Avx512
#define BRZ_SET_LAYER "core/fast/avx512/vector.inc"
#include "core/fast/kernels/unit.inc"
