// The scalar set's lap kernels.
#include "core/fast/scalar/set.inc"
#define BRZ_SET_PART BRZ_PART_LAPS
#include "core/fast/kernels/unit.inc"
