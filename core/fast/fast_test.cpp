// Vectorised bodies against the portable ones and against plain references;
// the input bound test, the column validators, the CPU level and the
// per-thread scratch.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "check.hpp"
#include "kernel_twins.hpp"
#include "core/assert.hpp"
#include "core/cpu.hpp"
#include "core/fast.hpp"
#include "core/fast/kernels.hpp"
#include "core/ohlcv.hpp"
#include "kernel_reference.hpp"

namespace {

using namespace brenzo::core;
using namespace brenzo::core::fast;
using brenzo::testing::same_bits;

using brenzo::testing::ABOVE_BOUND;
using brenzo::testing::INF;
using brenzo::testing::QNAN;

bool have_avx2() { return cpu_has_avx2_fma(); }
bool have_avx512() { return cpu_has_avx2_fma() && cpu_has_avx512f(); }

// Values of mixed sign and magnitude, so that running sums round.
std::vector<double> random_values(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> e(-8, 12);
    std::vector<double> x(n);
    for (double& v : x) v = std::ldexp(u(g), e(g));
    return x;
}

// A value the bound test and the validators must handle, chosen at random.
double edge_value(std::mt19937_64& g) {
    static const double edges[] = {QNAN, -QNAN, INF, -INF, 1e100, -1e100, ABOVE_BOUND, -ABOVE_BOUND,
                                      0.0, -0.0, DBL_MAX, -DBL_MAX, 5e-324};
    return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(g)];
}

// ----- CPU level -----

TEST(cpu_level_follows_features) {
    const CpuLevel level = cpu_level();
    CHECK(level == cpu_level());
    CpuLevel expected = CpuLevel::Portable;
    if (cpu_has_avx2_fma()) expected = cpu_has_avx512f() ? CpuLevel::Avx512 : CpuLevel::Avx2;
    CHECK(level == expected);
    // The compiler runtime's own detection also checks the OS-enabled state.
    const bool rt_avx2_fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    CHECK_EQ(cpu_has_avx2_fma(), rt_avx2_fma);
    const bool rt_avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c");
    CHECK_EQ(cpu_has_avx512f(), rt_avx512);
}

// ----- SMA bodies -----

struct SmaShape {
    std::size_t n, p;
};
const SmaShape SMA_SHAPES[] = {
    {1, 1},    {40, 1},   {9, 9},     {10, 9},     {200, 3},   {1000, 4},  {1000, 7},  {1000, 8},
    {1000, 12}, {2000, 13}, {5000, 64}, {300, 300},  {301, 300}, {9999, 5},  {777, 19},  {4805, 300},
};

// Runs a body into a buffer framed by sentinels: nothing before p - 1 or at
// n and beyond may be written.
template <class Body>
std::vector<double> run_sma(Body body, const std::vector<double>& x, std::size_t p) {
    const std::size_t n = x.size();
    std::vector<double> out(n + 4, 12345.0);
    body(x.data(), n, p, out.data());
    for (std::size_t i = 0; i + 1 < p; ++i) CHECK(out[i] == 12345.0);
    for (std::size_t i = n; i < n + 4; ++i) CHECK(out[i] == 12345.0);
    out.resize(n);
    return out;
}

TEST(sma_portable_matches_reference) {
    for (const SmaShape& s : SMA_SHAPES) {
        const auto x = random_values(s.n, 11 + s.n * 31 + s.p);
        const auto got = run_sma(sma_portable, x, s.p);
        std::vector<double> want(s.n, 0.0);
        brenzo::testing::ref_sma_laps(x.data(), s.n, s.p, want.data());
        for (std::size_t i = s.p - 1; i < s.n; ++i) CHECK_BITS(got[i], want[i]);
    }
}

TEST(sma_avx2_matches_portable) {
    if (!have_avx2()) return;
    for (const SmaShape& s : SMA_SHAPES) {
        auto x = random_values(s.n, 7 + s.n * 13 + s.p);
        x[s.n / 2] = 1e100;  // magnitudes up to the bound reach the bodies
        const auto a = run_sma(sma_portable, x, s.p);
        const auto b = run_sma(sma_avx2, x, s.p);
        for (std::size_t i = s.p - 1; i < s.n; ++i) CHECK_BITS(b[i], a[i]);
    }
}

// ----- EMA bodies -----

struct EmaShape {
    std::size_t start, n, period;
};
const EmaShape EMA_SHAPES[] = {
    {1, 1, 1}, {1, 2, 1}, {1, 9, 1}, {3, 10, 3}, {3, 11, 3}, {3, 19, 3}, {5, 1000, 5}, {20, 1007, 20}, {200, 5003, 200},
};

template <class Body>
std::vector<double> run_ema(Body body, const std::vector<double>& x, const EmaShape& s, double& last) {
    const double alpha = 2.0 / (static_cast<double>(s.period) + 1.0);
    const double d = 1.0 - alpha;
    std::vector<double> out(s.n + 4, 12345.0);
    last = body(x.data(), s.start, s.n, alpha, d, 0.75, out.data());
    for (std::size_t i = 0; i < s.start; ++i) CHECK(out[i] == 12345.0);
    for (std::size_t i = s.n; i < s.n + 4; ++i) CHECK(out[i] == 12345.0);
    out.resize(s.n);
    return out;
}

TEST(ema_portable_matches_reference) {
    for (const EmaShape& s : EMA_SHAPES) {
        const auto x = random_values(s.n, 5 + s.n * 3 + s.period);
        double last = 0.0;
        const auto got = run_ema(ema_portable, x, s, last);
        const double alpha = 2.0 / (static_cast<double>(s.period) + 1.0);
        std::vector<double> want(s.n, 0.0);
        const double want_last =
            brenzo::testing::ref_ema_blocks(x.data(), s.start, s.n, alpha, 1.0 - alpha, 0.75, want.data());
        for (std::size_t i = s.start; i < s.n; ++i) CHECK_BITS(got[i], want[i]);
        CHECK_BITS(last, want_last);
    }
}

TEST(ema_avx2_matches_portable) {
    if (!have_avx2()) return;
    for (const EmaShape& s : EMA_SHAPES) {
        auto x = random_values(s.n, 9 + s.n * 5 + s.period);
        x[s.n - 1] = -1e100;
        double la = 0.0, lb = 0.0;
        const auto a = run_ema(ema_portable, x, s, la);
        const auto b = run_ema(ema_avx2, x, s, lb);
        for (std::size_t i = s.start; i < s.n; ++i) CHECK_BITS(b[i], a[i]);
        CHECK_BITS(lb, la);
    }
}

TEST(ema_body_with_nothing_after_the_seed_answers_the_seed) {
    const double x[3] = {1.0, 2.0, 3.0};
    double out[3] = {7.0, 7.0, 7.0};
    CHECK_BITS(ema_portable(x, 3, 3, 0.5, 0.5, 2.0, out), 2.0);
    if (have_avx2()) CHECK_BITS(ema_avx2(x, 3, 3, 0.5, 0.5, 2.0, out), 2.0);
    CHECK(out[0] == 7.0 && out[1] == 7.0 && out[2] == 7.0);
}

// ----- bound test -----

bool ref_bounded(const double* x, std::size_t n, double bound) {
    bool ok = true;
    for (std::size_t i = 0; i < n; ++i) ok = ok && std::fabs(x[i]) <= bound;
    return ok;
}

TEST(bounded_bodies_agree_on_every_position) {
    // One offending value at every position of every short length covers
    // the vector loops and the scalar rest of each body.
    const double bad[] = {QNAN, INF, -INF, ABOVE_BOUND, -ABOVE_BOUND, 2e100};
    for (std::size_t n = 0; n <= 40; ++n) {
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = (i % 2 ? -1e100 : 1e100) * (i % 3 ? 1.0 : 0.5);
        CHECK(bounded_portable(x.data(), n, 1e100));
        if (have_avx2()) CHECK(bounded_avx2(x.data(), n, 1e100));
        for (std::size_t pos = 0; pos < n; ++pos)
            for (double b : bad) {
                std::vector<double> y = x;
                y[pos] = b;
                CHECK(!bounded_portable(y.data(), n, 1e100));
                if (have_avx2()) CHECK(!bounded_avx2(y.data(), n, 1e100));
            }
    }
}

TEST(bounded_bodies_agree_on_random_blocks) {
    std::mt19937_64 g(2024);
    std::uniform_int_distribution<std::size_t> len(0, 512);
    std::uniform_real_distribution<double> u(-1e100, 1e100);
    std::bernoulli_distribution sprinkle(0.002);
    int trues = 0, falses = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<double> x(len(g));
        for (double& v : x) v = sprinkle(g) ? edge_value(g) : u(g);
        const bool want = ref_bounded(x.data(), x.size(), 1e100);
        (want ? trues : falses) += 1;
        CHECK_EQ(bounded_portable(x.data(), x.size(), 1e100), want);
        if (have_avx2()) CHECK_EQ(bounded_avx2(x.data(), x.size(), 1e100), want);
    }
    CHECK(trues > 50 && falses > 50);
}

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

// ----- column validators -----

struct Bar {
    double o, h, l, c, v;
};

// The validator bodies this processor can run, and the public entry points.
struct HlcBody {
    const char* name;
    bool (*fn)(const double*, const double*, const double*, std::size_t);
    bool available;
};
struct OhlcvBody {
    const char* name;
    bool (*fn)(const double*, const double*, const double*, const double*, const double*, std::size_t, double);
    bool available;
};

std::vector<HlcBody> hlc_bodies() {
    return {{"portable", hlc_valid_portable, true},
            {"avx2", hlc_valid_avx2, have_avx2()},
            {"public", hlc_columns_valid, true}};
}
std::vector<OhlcvBody> ohlcv_bodies() {
    return {{"portable", ohlcv_within_portable, true},
            {"avx2", ohlcv_within_avx2, have_avx2()},
            {"avx512", ohlcv_within_avx512, have_avx512()},
            {"public", ohlcv_columns_within, true}};
}

struct Columns {
    std::vector<double> o, h, l, c, v;
    explicit Columns(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) push({100.0, 101.0 + i % 3, 99.0 - i % 2, 100.5, 10.0 + i});
    }
    void push(const Bar& b) {
        o.push_back(b.o);
        h.push_back(b.h);
        l.push_back(b.l);
        c.push_back(b.c);
        v.push_back(b.v);
    }
    void set(std::size_t i, const Bar& b) {
        o[i] = b.o;
        h[i] = b.h;
        l[i] = b.l;
        c[i] = b.c;
        v[i] = b.v;
    }
    std::size_t size() const { return o.size(); }
};

// Positions to plant a bar at: the ends, 8k + 7 (the last bar of a block)
// and the first bar after the blocks.
std::vector<std::size_t> positions(std::size_t n) {
    std::vector<std::size_t> p = {0, n - 1};
    for (std::size_t k = 7; k < n; k += 8) p.push_back(k);
    if (n % 8) p.push_back(n / 8 * 8);
    return p;
}

const std::size_t LENGTHS[] = {1, 2, 3, 4, 7, 8, 9, 13, 16, 23, 31};

TEST(validators_answer_true_for_empty_columns) {
    for (const auto& b : hlc_bodies())
        if (b.available) CHECK(b.fn(nullptr, nullptr, nullptr, 0));
    for (const auto& b : ohlcv_bodies())
        if (b.available) CHECK(b.fn(nullptr, nullptr, nullptr, nullptr, nullptr, 0, DBL_MAX));
}

TEST(hlc_valid_table) {
    struct Case {
        const char* name;
        double h, l, c;
        bool expected;
    };
    const Case cases[] = {
        {"close NaN", 2.0, 1.0, QNAN, false},
        {"high +inf, close +inf", INF, 1.0, INF, false},
        {"high +inf", INF, 1.0, 1.5, false},
        {"low -inf", 2.0, -INF, 1.5, false},
        {"low NaN", 2.0, QNAN, 1.5, false},
        {"low above close", 2.0, 1.6, 1.5, false},
        {"close above high", 2.0, 1.0, 2.5, false},
        {"high = low = close", 3.0, 3.0, 3.0, true},
        {"largest finite values", DBL_MAX, -DBL_MAX, 0.0, true},
    };
    for (const Case& cs : cases)
        for (std::size_t n : LENGTHS)
            for (std::size_t pos : positions(n)) {
                Columns col(n);
                col.set(pos, {cs.c, cs.h, cs.l, cs.c, 1.0});
                for (const auto& b : hlc_bodies())
                    if (b.available && b.fn(col.h.data(), col.l.data(), col.c.data(), n) != cs.expected)
                        brenzo::testing::fail(__FILE__, __LINE__,
                                              std::string(b.name) + ": " + cs.name + " n=" + std::to_string(n) +
                                                  " at " + std::to_string(pos));
            }
}

TEST(ohlcv_within_table) {
    struct Case {
        const char* name;
        Bar bar;
        double bound;
        bool expected;
    };
    const double M = DBL_MAX;
    const Case cases[] = {
        {"valid bar", {10, 12, 9, 11, 5}, M, true},
        {"volume -0.0", {10, 12, 9, 11, -0.0}, M, true},
        {"flat bar, zero volume", {10, 10, 10, 10, 0.0}, M, true},
        {"open below low", {8, 12, 9, 11, 5}, M, false},
        {"open above high", {13, 12, 9, 11, 5}, M, false},
        {"close above high", {10, 12, 9, 12.5, 5}, M, false},
        {"close below low", {10, 12, 9, 8, 5}, M, false},
        {"negative volume", {10, 12, 9, 11, -1e-300}, M, false},
        {"NaN open", {QNAN, 12, 9, 11, 5}, M, false},
        {"NaN high", {10, QNAN, 9, 11, 5}, M, false},
        {"NaN low", {10, 12, QNAN, 11, 5}, M, false},
        {"NaN close", {10, 12, 9, QNAN, 5}, M, false},
        {"NaN volume", {10, 12, 9, 11, QNAN}, M, false},
        {"infinite volume", {10, 12, 9, 11, INF}, M, false},
        {"infinite high", {10, INF, 9, 11, 5}, M, false},
        {"high at the bound", {10, 1e100, 9, 11, 5}, 1e100, true},
        {"low at minus the bound", {0, 12, -1e100, 11, 5}, 1e100, true},
        {"high just above the bound", {10, ABOVE_BOUND, 9, 11, 5}, 1e100, false},
        {"low just below minus the bound", {0, 12, -ABOVE_BOUND, 11, 5}, 1e100, false},
        {"volume 2e100", {10, 12, 9, 11, 2e100}, 1e100, false},
        {"volume at the bound", {10, 12, 9, 11, 1e100}, 1e100, true},
    };
    for (const Case& cs : cases)
        for (std::size_t n : LENGTHS)
            for (std::size_t pos : positions(n)) {
                Columns col(n);
                col.set(pos, cs.bar);
                for (const auto& b : ohlcv_bodies()) {
                    if (!b.available) continue;
                    const bool got = b.fn(col.o.data(), col.h.data(), col.l.data(), col.c.data(), col.v.data(), n,
                                          cs.bound);
                    if (got != cs.expected)
                        brenzo::testing::fail(__FILE__, __LINE__,
                                              std::string(b.name) + ": " + cs.name + " n=" + std::to_string(n) +
                                                  " at " + std::to_string(pos));
                }
            }
}

// Random bars, mostly valid, with NaN, infinities and disorder sprinkled in.
Columns random_bars(std::mt19937_64& g, std::size_t n, double bad_rate) {
    std::uniform_real_distribution<double> u(-50.0, 50.0), w(0.0, 3.0);
    std::bernoulli_distribution bad(bad_rate), coin(0.5);
    std::uniform_int_distribution<int> field(0, 4);
    Columns col(0);
    for (std::size_t i = 0; i < n; ++i) {
        const double l = u(g), h = l + w(g);
        Bar b{l + (h - l) * 0.25, h, l, l + (h - l) * 0.75, w(g)};
        if (bad(g)) {
            double* f[] = {&b.o, &b.h, &b.l, &b.c, &b.v};
            double& x = *f[field(g)];
            x = coin(g) ? -x - 1.0 : edge_value(g);
        }
        col.push(b);
    }
    return col;
}

TEST(ohlcv_within_agrees_with_candle_rules) {
    // With the largest finite bound, the answer is true exactly when every
    // bar passes the candle constructor.
    std::mt19937_64 g(77);
    std::uniform_int_distribution<std::size_t> len(1, 20);
    int trues = 0, falses = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        const Columns col = random_bars(g, len(g), 0.04);
        bool want = true;
        for (std::size_t i = 0; i < col.size(); ++i)
            want = want && !candle_check(col.o[i], col.h[i], col.l[i], col.c[i], col.v[i]).has_value();
        (want ? trues : falses) += 1;
        for (const auto& b : ohlcv_bodies())
            if (b.available)
                CHECK_EQ(b.fn(col.o.data(), col.h.data(), col.l.data(), col.c.data(), col.v.data(), col.size(),
                              DBL_MAX),
                         want);
    }
    CHECK(trues > 200 && falses > 200);
}

TEST(validator_bodies_agree_on_random_columns) {
    std::mt19937_64 g(4242);
    std::uniform_int_distribution<std::size_t> len(0, 70);
    const double bounds[] = {DBL_MAX, 1e100, 40.0, 0.0, QNAN};
    for (int trial = 0; trial < 1500; ++trial) {
        const Columns col = random_bars(g, len(g), 0.01);
        const std::size_t n = col.size();
        bool hlc_want = true;
        for (std::size_t i = 0; i < n; ++i)
            hlc_want = hlc_want && std::isfinite(col.h[i]) && std::isfinite(col.l[i]) && col.l[i] <= col.c[i] &&
                       col.c[i] <= col.h[i];
        for (const auto& b : hlc_bodies())
            if (b.available) CHECK_EQ(b.fn(col.h.data(), col.l.data(), col.c.data(), n), hlc_want);
        for (double bound : bounds) {
            bool want = true;
            for (std::size_t i = 0; i < n; ++i) {
                const double o = col.o[i], h = col.h[i], l = col.l[i], c = col.c[i], v = col.v[i];
                want = want && l <= o && o <= h && l <= c && c <= h && 0.0 <= v && v <= bound &&
                       std::fabs(l) <= bound && std::fabs(h) <= bound;
            }
            for (const auto& b : ohlcv_bodies())
                if (b.available)
                    CHECK_EQ(b.fn(col.o.data(), col.h.data(), col.l.data(), col.c.data(), col.v.data(), n, bound),
                             want);
        }
    }
}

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
