// The T3 chain after seeding; the fused steps go through the math library.
#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

#define BRZ_T3_CHAIN t3_chain_portable
#include "core/fast/t3_chain.inc"
#undef BRZ_T3_CHAIN
