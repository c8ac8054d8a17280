// The scalar set's table and the kernels of no other part.
#include "core/fast/scalar/set.inc"
#define BRZ_SET_PART BRZ_PART_REST
#include "core/fast/kernels/unit.inc"
