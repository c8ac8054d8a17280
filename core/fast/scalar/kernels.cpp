// The kernels of the scalar set: every body of core/fast/kernels/ on the
// plain C++ vector layer (core/fast/scalar/vector.inc), built with the
// target's baseline flags; it builds on any processor.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

namespace brenzo::core::fast::scalar {

namespace {
#include "core/fast/scalar/vector.inc"
#include "core/fast/kernels/all.inc"
}  // namespace

#define BRZ_SET_NAME "scalar"
#define BRZ_SET_NEEDS CpuLevel::Baseline
#include "core/fast/kernels/table.inc"

}  // namespace brenzo::core::fast::scalar
