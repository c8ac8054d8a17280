// The kernels of the sse2 set: every body of core/fast/kernels/ on the
// vector layer of core/fast/sse2/vector.inc, built with the x86-64 baseline
// flags (nothing beyond SSE2).
#include <emmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast::sse2 {

namespace {
#include "core/fast/sse2/vector.inc"
#include "core/fast/kernels/all.inc"
}  // namespace

#define BRZ_SET_NAME "sse2"
#define BRZ_SET_NEEDS CpuLevel::Baseline
#include "core/fast/kernels/table.inc"

}  // namespace brenzo::core::fast::sse2
