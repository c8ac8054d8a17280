// The kernels of the avx512 set: every body of core/fast/kernels/ on the
// vector layer of core/fast/avx512/vector.inc, built with -mavx512f -mavx2
// -mfma -mprefer-vector-width=256.
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast::avx512 {

namespace {
#include "core/fast/avx512/vector.inc"
#include "core/fast/kernels/all.inc"
}  // namespace

#define BRZ_SET_NAME "avx512"
#define BRZ_SET_NEEDS CpuLevel::Avx512
#include "core/fast/kernels/table.inc"

}  // namespace brenzo::core::fast::avx512
