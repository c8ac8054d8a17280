// The input bound test, the CPU level and the per-thread scratch (the
// kernels themselves are tested set by set beside their bodies, core/fast/kernels/*_test.cpp).
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if BRENZO_X86_KERNELS
#include <cpuid.h>
#endif

#include "check.hpp"
#include "kernel_twins.hpp"
#include "core/assert.hpp"
#include "core/cpu.hpp"
#include "core/fast/fast.hpp"

namespace {

using namespace brenzo::core;

using brenzo::testing::ABOVE_BOUND;
using brenzo::testing::INF;
using brenzo::testing::QNAN;

// ----- CPU level -----

#if BRENZO_X86_KERNELS
// F16C as the compiler runtime reports it. Clang before 19 does not know the
// name in __builtin_cpu_supports; there the CPUID bit (leaf 1, ECX bit 29) is
// read directly: F16C needs no OS state beyond the AVX state that the
// runtime's avx512f already checks.
bool runtime_has_f16c() {
#if defined(__clang__) && __clang_major__ < 19
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) && ((c >> 29) & 1u) != 0;
#else
    return __builtin_cpu_supports("f16c");
#endif
}
#endif

TEST(cpu_level_follows_features) {
    const CpuLevel level = cpu_level();
    CHECK(level == cpu_level());
    CpuLevel expected = CpuLevel::Baseline;
    if (cpu_has_avx2_fma()) expected = cpu_has_avx512f() ? CpuLevel::Avx512 : CpuLevel::Avx2;
    CHECK(level == expected);
#if BRENZO_X86_KERNELS
    // The compiler runtime's own detection also checks the OS-enabled state.
    const bool rt_avx2_fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    CHECK_EQ(cpu_has_avx2_fma(), rt_avx2_fma);
    const bool rt_avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma") && runtime_has_f16c();
    CHECK_EQ(cpu_has_avx512f(), rt_avx512);
#else
    // Without the x86 sets nothing is detected.
    CHECK(level == CpuLevel::Baseline);
    CHECK(!cpu_has_avx2_fma() && !cpu_has_avx512f());
#endif
}

// ----- bound test -----

TEST(fast_input_bounded_edges) {
    struct Case {
        const char* name;
        std::size_t n;
        std::size_t pos;  // where `value` goes (ignored when n == 0)
        double value;
        bool expected;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0.0, true},
        {"exactly the bound", 100, 50, 1e100, true},
        {"exactly minus the bound", 100, 99, -1e100, true},
        {"next double above the bound", 100, 50, ABOVE_BOUND, false},
        {"next double below minus the bound", 100, 0, -ABOVE_BOUND, false},
        {"infinity", 10, 3, INF, false},
        {"NaN in block 3", 2000, 2 * 512 + 100, QNAN, false},
        {"last value of block 1", 1500, 511, QNAN, false},
        {"first value of block 2", 1500, 512, -INF, false},
        {"last value of a partial last block", 3 * 512 + 7, 3 * 512 + 6, ABOVE_BOUND, false},
        {"bound in the partial last block", 3 * 512 + 7, 3 * 512 + 6, -1e100, true},
    };
    for (const Case& c : cases) {
        std::vector<double> x(c.n);
        for (std::size_t i = 0; i < c.n; ++i) x[i] = 100.0 + static_cast<double>(i % 17);
        if (c.n) x[c.pos] = c.value;
        if (fast_input_bounded(x.data(), c.n) != c.expected)
            brenzo::testing::fail(__FILE__, __LINE__, std::string("fast_input_bounded: ") + c.name);
    }
}

#if defined(__linux__)
// The scan stops at the first failing block: with the second block in an
// inaccessible page, a NaN in the first block must answer without touching it.
TEST(fast_input_bounded_stops_at_first_failing_block) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t block_bytes = FAST_BOUND_BLOCK * sizeof(double);
    if (page < block_bytes || page % block_bytes != 0) return;
    void* mem = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    CHECK(mem != MAP_FAILED);
    if (mem == MAP_FAILED) return;
    char* base = static_cast<char*>(mem);
    double* x = reinterpret_cast<double*>(base + page - block_bytes);
    for (std::size_t i = 0; i < FAST_BOUND_BLOCK; ++i) x[i] = 1.0;
    x[7] = QNAN;
    CHECK(mprotect(base + page, page, PROT_NONE) == 0);
    CHECK(!fast_input_bounded(x, 3 * FAST_BOUND_BLOCK));
    munmap(mem, 2 * page);
}
#endif

// ----- per-thread scratch -----

// Runs `fn` on a thread of its own, so the scratch starts empty.
template <class Fn>
void on_fresh_thread(Fn fn) {
    std::thread t([&] {
        try {
            fn();
        } catch (const AssertionFailure& a) {
            brenzo::testing::fail(a.file, a.line, "unexpected assertion: " + a.message);
        }
    });
    t.join();
}

bool throws_assertion(void (*fn)(), const char* needle) {
    try {
        fn();
    } catch (const AssertionFailure& a) {
        return a.message.find(needle) != std::string::npos;
    }
    return false;
}

TEST(fast_scratch_grows_zero_filled_and_keeps_contents) {
    on_fresh_thread([] {
        CHECK_EQ(FastScratch::size(), std::size_t{0});
        {
            FastScratch::Lease a(10);
            CHECK_EQ(FastScratch::size(), std::size_t{10});
            for (std::size_t i = 0; i < 10; ++i) {
                CHECK_BITS(a.data()[i], 0.0);
                a.data()[i] = static_cast<double>(i + 1);
            }
        }
        {
            FastScratch::Lease b(4);  // never shrinks, contents stay
            CHECK_EQ(FastScratch::size(), std::size_t{10});
            for (std::size_t i = 0; i < 10; ++i) CHECK(b.data()[i] == static_cast<double>(i + 1));
        }
        {
            FastScratch::Lease c(16);
            CHECK_EQ(FastScratch::size(), std::size_t{16});
            for (std::size_t i = 0; i < 10; ++i) CHECK(c.data()[i] == static_cast<double>(i + 1));
            for (std::size_t i = 10; i < 16; ++i) CHECK_BITS(c.data()[i], 0.0);
        }
    });
}

TEST(fast_scratch_refuses_nested_use) {
    on_fresh_thread([] {
        {
            FastScratch::Lease outer(8);
            outer.data()[0] = 3.5;
            CHECK(throws_assertion([] { FastScratch::Lease inner(4); }, "already in use"));
            CHECK(outer.data()[0] == 3.5);
        }
        // Released by the destructor, also when leaving by an exception.
        try {
            FastScratch::Lease held(8);
            BRZ_ASSERT(false, "leaving the scope");
        } catch (const AssertionFailure&) {
        }
        FastScratch::Lease again(8);
        CHECK(again.data()[0] == 3.5);
    });
}

TEST(fast_scratch_is_per_thread) {
    on_fresh_thread([] {
        FastScratch::Lease mine(32);
        mine.data()[0] = 1.0;
        bool other_ok = false;
        std::size_t other_size = 99;
        std::thread t([&] {
            other_size = FastScratch::size();
            FastScratch::Lease theirs(4);
            other_ok = theirs.data()[0] == 0.0;
        });
        t.join();
        CHECK(other_ok);
        CHECK_EQ(other_size, std::size_t{0});
        CHECK_EQ(FastScratch::size(), std::size_t{32});
    });
}

}  // namespace
