// The process-wide code-path level of the vectorised routines.
#pragma once
#include <cstdint>

namespace brenzo::core {

enum class CpuLevel : std::uint8_t {
    Baseline = 0,  // the target's baseline: SSE2 on x86-64, plain C++ elsewhere
    Avx2 = 1,      // AVX2 + FMA
    Avx512 = 2,    // AVX2 + FMA + AVX-512F
};

// Detected once on first use and cached in one byte (level + 1; 0 = unknown).
// A library built without its x86 kernel sets detects nothing: Baseline.
CpuLevel cpu_level();

// What the processor and operating system support, independent of the cache
// (false when the x86 kernel sets are not built).
bool cpu_has_avx2_fma();
bool cpu_has_avx512f();

}  // namespace brenzo::core
