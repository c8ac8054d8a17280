// The process-wide code-path level of the vectorised routines.
#pragma once
#include <cstdint>

namespace brenzo::core {

enum class CpuLevel : std::uint8_t {
    Portable = 0,  // 64-bit baseline (SSE2)
    Avx2 = 1,      // AVX2 + FMA
    Avx512 = 2,    // AVX2 + FMA + AVX-512F
};

// Detected once on first use and cached in one byte (level + 1; 0 = unknown).
CpuLevel cpu_level();

// What the processor and operating system support, independent of the cache
// (used by tests to decide which bodies can run here).
bool cpu_has_avx2_fma();
bool cpu_has_avx512f();

}  // namespace brenzo::core
