// The T3 chain after seeding, with the processor's FMA instruction inline.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/fast/kernels.hpp"

#define BRZ_T3_CHAIN t3_chain_avx2
#include "core/fast/t3_chain.inc"
#undef BRZ_T3_CHAIN
