/*
 * Chooses the kernel table for the process by testing an ordered list of sets against the CPU
 * level, with an environment variable able to force the scalar one.
 */
#include "core/fast/dispatch.hpp"

#include <cstdlib>
#include <cstring>

#include "core/cpu.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::core::fast {

namespace {

constexpr const Kernels* SETS[] = {
    &scalar::kernels,
#if BRENZO_X86_KERNELS
    &sse2::kernels,
    &avx2::kernels,
    &avx512::kernels,
#endif
};

}  // namespace

std::span<const Kernels* const> kernel_sets() { return SETS; }

bool runs_here(const Kernels& k) { return static_cast<int>(k.needs) <= static_cast<int>(cpu_level()); }

const Kernels& kernels_for(const char* request) {
    if (request != nullptr && std::strcmp(request, "scalar") == 0) return scalar::kernels;
    const Kernels* best = SETS[0];
    // The last runnable set wins, so SETS must stay ordered from least to most demanding.
    for (const Kernels* k : SETS)
        if (runs_here(*k)) best = k;
    return *best;
}

const Kernels& active_kernels() {
    static const Kernels& k = kernels_for(std::getenv("BRENZO_KERNELS"));
    return k;
}

}  // namespace brenzo::core::fast
