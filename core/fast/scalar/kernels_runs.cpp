// The scalar set's steady-run kernels.
#include "core/fast/scalar/set.inc"
#define BRZ_SET_PART BRZ_PART_RUNS
#include "core/fast/kernels/unit.inc"
