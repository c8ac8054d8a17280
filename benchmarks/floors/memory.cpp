// The memory floor: read k columns, write `width` results a row.
#include "floors.hpp"

using namespace floors;

FLOOR_ENTRY(floor_memory) {
    const size_t k = static_cast<size_t>(par[0]), width = static_cast<size_t>(par[1]);
    if (width == 1) {
        size_t i = 0;
        for (; i + W <= n; i += W) {
            vd s = load(cols[0] + i);
            for (size_t c = 1; c < k; ++c) s = s + load(cols[c] + i);
            store(out + i, s);
        }
        for (; i < n; ++i) {
            double s = cols[0][i];
            for (size_t c = 1; c < k; ++c) s = s + cols[c][i];
            out[i] = s;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        double s = cols[0][i];
        for (size_t c = 1; c < k; ++c) s = s + cols[c][i];
        for (size_t j = 0; j < width; ++j) out[i * width + j] = s;
    }
}

// The level of the set this unit was built for: 0 baseline, 1 AVX2 + FMA,
// 2 AVX-512F; and the most demanding level this processor runs.
extern "C" __attribute__((visibility("default"))) int floor_built_level() {
#if defined(__AVX512F__)
    return 2;
#elif defined(__AVX2__)
    return 1;
#else
    return 0;
#endif
}

extern "C" __attribute__((visibility("default"))) int floor_cpu_level() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return 2;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return 1;
#endif
    return 0;
}
