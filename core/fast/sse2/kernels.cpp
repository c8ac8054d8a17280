// The kernels of the sse2 set, built with the x86-64 baseline flags (nothing
// beyond SSE2).
#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

#define BRZ_SET sse2
#define BRZ_SET_NAME "sse2"
#define BRZ_SET_NEEDS CpuLevel::Baseline
#define BRZ_SET_LAYER "core/fast/sse2/vector.inc"
#include "core/fast/kernels/unit.inc"
