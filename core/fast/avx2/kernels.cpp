// The kernels of the avx2 set: every body of core/fast/kernels/ on the
// vector layer of core/fast/avx2/vector.inc, built with -mavx2 -mfma.
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast::avx2 {

namespace {
#include "core/fast/avx2/vector.inc"
#include "core/fast/kernels/all.inc"
}  // namespace

#define BRZ_SET_NAME "avx2"
#define BRZ_SET_NEEDS CpuLevel::Avx2
#include "core/fast/kernels/table.inc"

}  // namespace brenzo::core::fast::avx2
