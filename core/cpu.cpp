#include "core/cpu.hpp"

#include <atomic>

// The feature queries use x86 instructions: built only with the x86 sets.
#if BRENZO_X86_KERNELS
#include <cpuid.h>
#endif

namespace brenzo::core {

namespace {

struct Features {
    bool avx2_fma = false;
    bool avx512f = false;
};

#if BRENZO_X86_KERNELS
// XCR0 through XGETBV, as raw asm so this baseline unit needs no -mxsave.
std::uint64_t read_xcr0() {
    std::uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0u));
    return (std::uint64_t{hi} << 32) | lo;
}

Features detect_features() {
    Features f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    const bool fma = (c >> 12) & 1u;
    const bool xsave = (c >> 26) & 1u;
    const bool osxsave = (c >> 27) & 1u;
    const bool f16c = (c >> 29) & 1u;

    unsigned ebx7 = 0;
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        ebx7 = b;
    }
    const bool avx2 = (ebx7 >> 5) & 1u;
    const bool avx512f = (ebx7 >> 16) & 1u;

    // The operating system must save the vector state: SSE and AVX state
    // (XCR0 bits 1 and 2), and for AVX-512 also opmask and the upper ZMM
    // halves (bits 5, 6 and 7). XGETBV exists only when OSXSAVE is set.
    if (!(xsave && osxsave)) return f;
    const std::uint64_t xcr0 = read_xcr0();
    const bool os_avx = (xcr0 & 0x6u) == 0x6u;
    const bool os_avx512 = os_avx && (xcr0 & 0xE0u) == 0xE0u;

    f.avx2_fma = os_avx && avx2 && fma;
    f.avx512f = os_avx512 && avx512f && fma && f16c;
    return f;
}
#else
Features detect_features() { return {}; }
#endif

const Features& features() {
    static const Features f = detect_features();
    return f;
}

// 0 = not yet detected, otherwise level + 1. Racing first users detect and
// store the same value, so relaxed ordering suffices.
std::atomic<std::uint8_t> g_level{0};

}  // namespace

bool cpu_has_avx2_fma() { return features().avx2_fma; }

bool cpu_has_avx512f() { return features().avx512f; }

CpuLevel cpu_level() {
    std::uint8_t v = g_level.load(std::memory_order_relaxed);
    if (v == 0) {
        const Features& f = features();
        CpuLevel level = CpuLevel::Baseline;
        if (f.avx2_fma) level = f.avx512f ? CpuLevel::Avx512 : CpuLevel::Avx2;
        v = static_cast<std::uint8_t>(static_cast<std::uint8_t>(level) + 1);
        g_level.store(v, std::memory_order_relaxed);
    }
    return static_cast<CpuLevel>(v - 1);
}

}  // namespace brenzo::core
