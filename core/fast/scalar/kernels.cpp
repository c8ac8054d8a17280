// The kernels of the scalar set on the plain C++ vector layer, built with the
// target's baseline flags; it builds on any processor.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

#define BRZ_SET scalar
#define BRZ_SET_NAME "scalar"
#define BRZ_SET_NEEDS CpuLevel::Baseline
#define BRZ_SET_LAYER "core/fast/scalar/vector.inc"
#include "core/fast/kernels/unit.inc"
