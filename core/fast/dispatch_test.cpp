// The kernel table: the sets built in and the policy that picks one by CPU level.
#include <cstdlib>

#include "kernel_inputs.hpp"

// ----- the table and its policy -----

TEST(kernels_sets_and_the_level_policy) {
    const auto sets = kernel_sets();
    CHECK(!sets.empty() && sets[0] == &scalar::kernels);
    CHECK(runs_here(scalar::kernels));
#if defined(__FP_FAST_FMA)
    CHECK(scalar::kernels.fused_fma);
#else
    CHECK(!scalar::kernels.fused_fma);
#endif
#if BRENZO_X86_KERNELS
    CHECK_EQ(sets.size(), std::size_t{4});
    const Kernels* want[] = {&scalar::kernels, &sse2::kernels, &avx2::kernels, &avx512::kernels};
    const char* names[] = {"scalar", "sse2", "avx2", "avx512"};
    const CpuLevel needs[] = {CpuLevel::Baseline, CpuLevel::Baseline, CpuLevel::Avx2, CpuLevel::Avx512};
    const bool fused[] = {false, false, true, true};
    for (std::size_t i = 0; i < 4 && i < sets.size(); ++i) {
        CHECK(sets[i] == want[i]);
        CHECK(std::string(sets[i]->name) == names[i]);
        CHECK(sets[i]->needs == needs[i]);
        CHECK_EQ(sets[i]->fused_fma, fused[i]);
    }
    CHECK(runs_here(sse2::kernels));
    CHECK_EQ(runs_here(avx2::kernels), cpu_has_avx2_fma());
    CHECK_EQ(runs_here(avx512::kernels), cpu_has_avx2_fma() && cpu_has_avx512f());
#else
    CHECK_EQ(sets.size(), std::size_t{1});
    CHECK(cpu_level() == CpuLevel::Baseline);
#endif
    // The process runs the set that BRENZO_KERNELS asks for (the most
    // demanding set that runs here unless it says scalar), and keeps it.
    CHECK(&active_kernels() == &kernels_for(std::getenv("BRENZO_KERNELS")));
    CHECK(&active_kernels() == &active_kernels());
}

TEST(kernels_for_takes_the_scalar_set_on_its_exact_name_alone) {
    const Kernels* best = runnable_sets().back();
    struct Case {
        const char* request;
        const Kernels* want;
    };
    // A set's name other than scalar picks nothing: the processor decides.
    const Case cases[] = {
        {nullptr, best},  {"", best},       {"auto", best}, {"scalar", &scalar::kernels},
        {"Scalar", best}, {"scalar ", best}, {"sse2", best}, {"avx512", best},
    };
    for (const Case& c : cases) CHECK(&kernels_for(c.request) == c.want);
}
