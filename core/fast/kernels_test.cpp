// The kernel table: every instruction set this processor runs against the
// scalar set, value for value, and the scalar set against plain references,
// on random inputs, edge values and every length class of the block loops.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"
#include "kernel_reference.hpp"
#include "kernel_twins.hpp"

namespace {

using namespace brenzo::core;
using namespace brenzo::core::fast;
using brenzo::testing::ABOVE_BOUND;
using brenzo::testing::check_each_set;
using brenzo::testing::fail;
using brenzo::testing::Hlc;
using brenzo::testing::INF;
using brenzo::testing::matches_scalar;
using brenzo::testing::QNAN;
using brenzo::testing::random_hlc;
using brenzo::testing::runnable_sets;
using brenzo::testing::same_bits;
using brenzo::testing::same_column;
using brenzo::testing::same_value;
using brenzo::testing::show;
using brenzo::testing::walk;

// The scalar set stands in the middle of most tests: a plain reference is compared with what it
// answers, and the other sets are then compared with it. A change to a scalar body therefore shows
// first against the reference, and a change to a vector body against the scalar one.
const Kernels& ref() { return scalar::kernels; }

// Values of mixed sign and magnitude, so that running sums round.
std::vector<double> random_values(std::size_t n, std::uint64_t seed) {
    // A draw from [-1, 1) is scaled by a power of two between 2^-8 and 2^12, so magnitudes stay
    // within 4096 while neighbours can differ by many binades. A sum over such values has to
    // round, and a body that adds in another order than the scalar set then shows a different last
    // bit.
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> e(-8, 12);
    std::vector<double> x(n);
    // Both draws are arguments of one call, and the language leaves their order open. A seed
    // therefore fixes the column within one build, which is what the comparisons need, but no
    // expected number may be written down for a given seed.
    for (double& v : x) v = std::ldexp(u(g), e(g));
    return x;
}

// The same with the extremes a kernel may meet planted in: the input bound,
// signed zeros and the smallest subnormal.
std::vector<double> with_edges(std::size_t n, std::uint64_t seed) {
    std::vector<double> x = random_values(n, seed);
    const double edges[] = {1e100, -1e100, 0.0, -0.0, 5e-324};
    // The step 7919 is prime, so from five values on the edges fall on distinct slots unless n is
    // a multiple of it. With n = 9 and seed 133 they land on slots 7, 6, 5, 4 and 3. Below five
    // values slots repeat and the later edge wins: a column of one value ends up holding 5e-324.
    // An empty column is left alone, since the remainder by zero must not be taken.
    for (std::size_t k = 0; k < std::size(edges); ++k)
        if (n) x[(k * 7919 + seed) % n] = edges[k];
    return x;
}

// A value the bound test and the validators must handle, chosen at random.
double edge_value(std::mt19937_64& g) {
    // Eight of the thirteen entries fail a bound of 1e100: the two NaNs, the infinities, the pair
    // just above the bound and the largest doubles. The other five pass, so drawing an edge value
    // does not by itself decide the verdict, and callers have to compute the expected answer from
    // the finished column.
    static const double edges[] = {QNAN, -QNAN, INF, -INF, 1e100, -1e100, ABOVE_BOUND, -ABOVE_BOUND,
                                   0.0,  -0.0,  DBL_MAX, -DBL_MAX, 5e-324};
    return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(g)];
}

// Output buffers are filled with this before a call, and most are a few slots longer than the
// kernel may write. A slot that still holds it was not written, and a changed one past the end
// betrays a vector store that ran too far.
constexpr double SENTINEL = 12345.0;

}  // namespace

// ----- the table and its policy -----

TEST(kernels_sets_and_the_level_policy) {
    const auto sets = kernel_sets();
    // The scalar set has to come first, and has to run on any processor, because the other sets
    // are measured against it.
    CHECK(!sets.empty() && sets[0] == &scalar::kernels);
    CHECK(runs_here(scalar::kernels));
#if defined(__FP_FAST_FMA)
    // The compiler defines this macro when a fused multiply-add is as quick as a multiply and an
    // add, so the flag of the scalar set follows the build and not the processor it happens to run
    // on.
    CHECK(scalar::kernels.fused_fma);
#else
    CHECK(!scalar::kernels.fused_fma);
#endif
#if BRENZO_X86_KERNELS
    CHECK_EQ(sets.size(), std::size_t{4});
    // The four arrays below are read in step, one index per set, and their order is the order
    // kernel_sets() must answer: from the least demanding set to the most. A set added to the
    // table needs an entry in each of them, and the count above and the loop's limit changed.
    const Kernels* want[] = {&scalar::kernels, &sse2::kernels, &avx2::kernels, &avx512::kernels};
    const char* names[] = {"scalar", "sse2", "avx2", "avx512"};
    const CpuLevel needs[] = {CpuLevel::Baseline, CpuLevel::Baseline, CpuLevel::Avx2, CpuLevel::Avx512};
    const bool fused[] = {false, false, true, true};
    // The second limit keeps the loop inside the vector if fewer sets come back than the check
    // above expects.
    for (std::size_t i = 0; i < 4 && i < sets.size(); ++i) {
        CHECK(sets[i] == want[i]);
        CHECK(std::string(sets[i]->name) == names[i]);
        CHECK(sets[i]->needs == needs[i]);
        CHECK_EQ(sets[i]->fused_fma, fused[i]);
    }
    CHECK(runs_here(sse2::kernels));
    // Running the AVX2 set takes the fused instructions as well as AVX2, and the AVX-512 set takes
    // both of those besides AVX-512F. A processor that offers just one of the features must be
    // given a lesser set.
    CHECK_EQ(runs_here(avx2::kernels), cpu_has_avx2_fma());
    CHECK_EQ(runs_here(avx512::kernels), cpu_has_avx2_fma() && cpu_has_avx512f());
#else
    CHECK_EQ(sets.size(), std::size_t{1});
    CHECK(cpu_level() == CpuLevel::Baseline);
#endif
    // The process runs the most demanding set that runs here, and says so
    // through the entry points.
    CHECK(&active_kernels() == runnable_sets().back());
    // Asking twice must give the same object: the choice holds for the process, so two calls in
    // one computation cannot come from different sets.
    CHECK(&active_kernels() == &active_kernels());
}

// ----- simple moving average -----

namespace {
struct SmaShape {
    std::size_t n, p;
};
// The shapes range from a single full window to many. {300, 300} has one output and {301, 300}
// two, while {5000, 64} has 4937 outputs, which is several laps of 16 * 64 = 1024 rows. Periods
// such as 7, 8 and 12 fall on and off the width of the vectors.
const SmaShape SMA_SHAPES[] = {
    {1, 1},     {40, 1},    {9, 9},     {10, 9},    {200, 3},   {1000, 4}, {1000, 7}, {1000, 8},
    {1000, 12}, {2000, 13}, {5000, 64}, {300, 300}, {301, 300}, {9999, 5}, {777, 19}, {4805, 300},
};

// The body's output in a buffer framed by sentinels.
std::vector<double> run_sma(const Kernels& k, const std::vector<double>& x, std::size_t p) {
    // The kernel is told x.size() and knows nothing of the four extra slots. They travel with the
    // result, so comparing two results also compares the frames.
    std::vector<double> out(x.size() + 4, SENTINEL);
    k.sma(x.data(), x.size(), p, out.data());
    return out;
}
}  // namespace

// Two questions are asked of each shape. The scalar body must equal the lap reference on random
// values, and the other sets must equal the scalar body on a column with the extremes planted. The
// second column has no reference of its own; there, agreement between the sets is what counts.
TEST(kernels_sma) {
    for (const SmaShape& s : SMA_SHAPES) {
        const auto x = random_values(s.n, 11 + s.n * 31 + s.p);
        const auto got = run_sma(ref(), x, s.p);
        // The reference writes into a buffer filled and framed like the kernel's, so slots that
        // neither of them touches compare equal and a slot that just one of them writes does not.
        std::vector<double> want(s.n + 4, SENTINEL);
        brenzo::testing::ref_sma_laps(x.data(), s.n, s.p, want.data());
        same_column("sma n=" + std::to_string(s.n) + " p=" + std::to_string(s.p), got, want);
        const auto y = with_edges(s.n, 7 + s.n * 13 + s.p);
        matches_scalar("sma", [&](const Kernels& k) { return run_sma(k, y, s.p); });
    }
}

// ----- bound test -----

namespace {
bool ref_bounded(const std::vector<double>& x, double bound) {
    bool ok = true;
    // The comparison is written so that NaN fails it: no order relation holds for NaN, so it needs
    // no test of its own. An empty column leaves the answer true, which is what the kernels must
    // say for n = 0.
    for (double v : x) ok = ok && std::fabs(v) <= bound;
    return ok;
}
}  // namespace

TEST(kernels_bounded_finds_every_position) {
    // One offending value at every position of every short length covers
    // the vector loop and the rest of each body.
    const double bad[] = {QNAN, INF, -INF, ABOVE_BOUND, -ABOVE_BOUND, 2e100};
    // Forty values are enough for several full vectors of eight doubles and for each possible
    // remainder after them, so an offending value meets each lane of the loop and each step of the
    // tail.
    for (std::size_t n = 0; n <= 40; ++n) {
        std::vector<double> x(n);
        // The clean column sits on the bound itself: it begins 5e99, -1e100, 1e100, -5e99. A body
        // that compared with < in place of <= would refuse it, and one that forgot the absolute
        // value would be caught by the negative hazards further down.
        for (std::size_t i = 0; i < n; ++i) x[i] = (i % 2 ? -1e100 : 1e100) * (i % 3 ? 1.0 : 0.5);
        check_each_set("bounded at the bound", [&](const Kernels& k) { return k.bounded(x.data(), n, 1e100); });
        for (std::size_t pos = 0; pos < n; ++pos)
            for (double b : bad) {
                std::vector<double> y = x;
                y[pos] = b;
                // The lambda answers the negation, so the check passes when the set refuses the
                // block. A single bad value among n good ones must be enough, wherever it sits.
                check_each_set("bounded with " + show(b) + " at " + std::to_string(pos) + " of " + std::to_string(n),
                               [&](const Kernels& k) { return !k.bounded(y.data(), n, 1e100); });
            }
    }
}

TEST(kernels_bounded_on_random_blocks) {
    std::mt19937_64 g(2024);
    std::uniform_int_distribution<std::size_t> len(0, 512);
    std::uniform_real_distribution<double> u(-1e100, 1e100);
    // The rate keeps both verdicts frequent. A block has 256 values on average, so about one in
    // two receives an edge value and 8 of 13 edge values fail. Roughly three quarters of the 400
    // blocks should pass, well clear of the minimum of 50 asked for each verdict at the end.
    std::bernoulli_distribution sprinkle(0.002);
    int trues = 0, falses = 0;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<double> x(len(g));
        for (double& v : x) v = sprinkle(g) ? edge_value(g) : u(g);
        const bool want = ref_bounded(x, 1e100);
        (want ? trues : falses) += 1;
        check_each_set("bounded on a random block",
                       [&](const Kernels& k) { return k.bounded(x.data(), x.size(), 1e100) == want; });
    }
    // Without this the comparison could pass while exercising one verdict alone, for example after
    // a change of the rate or of the block length that makes nearly each block fail.
    CHECK(trues > 50 && falses > 50);
}

// ----- column validators -----

namespace {
struct Bar {
    double o, h, l, c, v;
};

// Five parallel vectors, since the validators take a pointer per field. push() extends all five
// together and set() overwrites one row in all five, so they keep one length, and size() can read
// it from the opens.
struct Columns {
    std::vector<double> o, h, l, c, v;
    explicit Columns(std::size_t n) {
        // The default bars satisfy the rules: highs run from 101 to 103, lows are 99 or 98, and
        // open and close lie between them at 100 and 100.5. In a column built this way the verdict
        // depends on the one bar a test plants.
        for (std::size_t i = 0; i < n; ++i) push({100.0, 101.0 + i % 3, 99.0 - i % 2, 100.5, 10.0 + i});
    }
    void push(const Bar& b) {
        o.push_back(b.o);
        h.push_back(b.h);
        l.push_back(b.l);
        c.push_back(b.c);
        v.push_back(b.v);
    }
    // Row i has to exist already; set() replaces a bar and does not grow the columns.
    void set(std::size_t i, const Bar& b) {
        o[i] = b.o;
        h[i] = b.h;
        l[i] = b.l;
        c[i] = b.c;
        v[i] = b.v;
    }
    std::size_t size() const { return o.size(); }
};

// Every set that runs here and the public entry points, as one list.
struct Validators {
    // The name goes into failure messages. The two pointers have the signatures of the kernel
    // table's entries, which the public functions share, so a test can loop over both kinds
    // without telling them apart.
    std::string name;
    bool (*hlc)(const double*, const double*, const double*, std::size_t);
    bool (*ohlcv)(const double*, const double*, const double*, const double*, const double*, std::size_t, double);
};
std::vector<Validators> validators() {
    std::vector<Validators> v;
    for (const Kernels* k : runnable_sets()) v.push_back({k->name, k->hlc_valid, k->ohlcv_within});
    // The public entries come last and are tested like one more set, which covers the road a
    // caller takes as well as the bodies behind it.
    v.push_back({"public", hlc_columns_valid, ohlcv_columns_within});
    return v;
}

// The open and the volume are left out here, so a bar that is bad in those two fields alone must
// still pass this check.
bool hlc_all(const Validators& b, const Columns& c) {
    return b.hlc(c.h.data(), c.l.data(), c.c.data(), c.size());
}
bool ohlcv_all(const Validators& b, const Columns& c, double bound) {
    return b.ohlcv(c.o.data(), c.h.data(), c.l.data(), c.c.data(), c.v.data(), c.size(), bound);
}

// Positions to plant a bar at: the ends, 8k + 7 (the last bar of a block)
// and the first bar after the blocks.
std::vector<std::size_t> positions(std::size_t n) {
    // n must be at least 1, or n - 1 wraps round. For n = 13 the list is 0, 12, 7, 8: both ends,
    // the last bar of the block of eight and the first bar of the tail. Places may repeat, as for
    // n = 16, where 15 is both an end and a block's last bar; that costs a second run and changes
    // nothing.
    std::vector<std::size_t> p = {0, n - 1};
    for (std::size_t k = 7; k < n; k += 8) p.push_back(k);
    if (n % 8) p.push_back(n / 8 * 8);
    return p;
}

const std::size_t LENGTHS[] = {1, 2, 3, 4, 7, 8, 9, 13, 16, 23, 31};

// Random bars, mostly valid, with NaN, infinities and disorder sprinkled in.
Columns random_bars(std::mt19937_64& g, std::size_t n, double bad_rate) {
    std::uniform_real_distribution<double> u(-50.0, 50.0), w(0.0, 3.0);
    std::bernoulli_distribution bad(bad_rate), coin(0.5);
    std::uniform_int_distribution<int> field(0, 4);
    Columns col(0);
    for (std::size_t i = 0; i < n; ++i) {
        // The high is the low plus a width of zero or more, and the open and close are set a
        // quarter and three quarters of the way up. A bar is thus in order before anything is
        // spoiled, whatever was drawn.
        const double l = u(g), h = l + w(g);
        Bar b{l + (h - l) * 0.25, h, l, l + (h - l) * 0.75, w(g)};
        if (bad(g)) {
            // The addresses of the five fields in a row let one draw choose which of them to
            // spoil.
            double* f[] = {&b.o, &b.h, &b.l, &b.c, &b.v};
            double& x = *f[field(g)];
            // A spoiled field need not make a bar bad. A high of 3 becomes -4 and probably falls
            // below its low, but a low of 5 becomes -6 and the bar stays in order, and an edge
            // value of 0.0 is a fine volume. Tests must judge the finished columns by the rules
            // and not by whether this line ran.
            x = coin(g) ? -x - 1.0 : edge_value(g);
        }
        col.push(b);
    }
    return col;
}
}  // namespace

TEST(kernels_validators_answer_true_for_empty_columns) {
    for (const auto& b : validators()) {
        // With no rows the pointers may be null, so a body may not read ahead of its loop, not
        // even to load a first vector.
        CHECK(b.hlc(nullptr, nullptr, nullptr, 0));
        CHECK(b.ohlcv(nullptr, nullptr, nullptr, nullptr, nullptr, 0, DBL_MAX));
    }
}

TEST(kernels_hlc_valid_table) {
    struct Case {
        const char* name;
        double h, l, c;
        bool expected;
    };
    // Some rows separate rules that usually fail together. With high and close both +inf the order
    // low <= close <= high holds, so the finiteness test alone can refuse the bar. The last row
    // has a range that overflows to infinity, so a body that judged high - low in place of the two
    // values would refuse a good bar.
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
                // The open repeats the close and the volume is 1 merely to fill the bar; the
                // function under test receives neither.
                col.set(pos, {cs.c, cs.h, cs.l, cs.c, 1.0});
                for (const auto& b : validators())
                    if (hlc_all(b, col) != cs.expected)
                        fail(__FILE__, __LINE__,
                             b.name + ": " + cs.name + " n=" + std::to_string(n) + " at " + std::to_string(pos));
            }
}

TEST(kernels_ohlcv_within_table) {
    struct Case {
        const char* name;
        Bar bar;
        double bound;
        bool expected;
    };
    // The largest double as a bound admits each finite value and still refuses the infinities, so
    // one comparison serves both as bound test and as finiteness test. The cases with 1e100 then
    // show that the bound is inclusive on both sides of zero.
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
                for (const auto& b : validators())
                    if (ohlcv_all(b, col, cs.bound) != cs.expected)
                        fail(__FILE__, __LINE__,
                             b.name + ": " + cs.name + " n=" + std::to_string(n) + " at " + std::to_string(pos));
            }
}

TEST(kernels_ohlcv_within_agrees_with_candle_rules) {
    // With the largest finite bound, the answer is true exactly when every
    // bar passes the candle constructor.
    std::mt19937_64 g(77);
    // Lengths start at 1, so a column has at least one candle to judge.
    std::uniform_int_distribution<std::size_t> len(1, 20);
    int trues = 0, falses = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        const Columns col = random_bars(g, len(g), 0.04);
        bool want = true;
        // candle_check answers an optional that holds something when a rule is broken, so a bar is
        // good when it has no value. This ties the vector validators to the rules the constructor
        // applies: a rule changed in one of them alone is caught here.
        for (std::size_t i = 0; i < col.size(); ++i)
            want = want && !candle_check(col.o[i], col.h[i], col.l[i], col.c[i], col.v[i]).has_value();
        (want ? trues : falses) += 1;
        for (const auto& b : validators()) CHECK_EQ(ohlcv_all(b, col, DBL_MAX), want);
    }
    CHECK(trues > 200 && falses > 200);
}

TEST(kernels_validators_on_random_columns) {
    std::mt19937_64 g(4242);
    std::uniform_int_distribution<std::size_t> len(0, 70);
    // The smaller bounds reach cases the table does not. Prices run from about -50 to 53, so 40.0
    // refuses many bars that are otherwise in order, and 0.0 leaves hardly a bar standing. A NaN
    // bound makes the comparisons false, so a column with any bar is refused and the empty one
    // still passes.
    const double bounds[] = {DBL_MAX, 1e100, 40.0, 0.0, QNAN};
    for (int trial = 0; trial < 1500; ++trial) {
        const Columns col = random_bars(g, len(g), 0.01);
        const std::size_t n = col.size();
        bool hlc_want = true;
        // The close has no finiteness test of its own: lying between two finite values already
        // makes it finite, and NaN fails both comparisons. A body may use the same saving.
        for (std::size_t i = 0; i < n; ++i)
            hlc_want = hlc_want && std::isfinite(col.h[i]) && std::isfinite(col.l[i]) && col.l[i] <= col.c[i] &&
                       col.c[i] <= col.h[i];
        for (const auto& b : validators()) CHECK_EQ(hlc_all(b, col), hlc_want);
        for (double bound : bounds) {
            bool want = true;
            for (std::size_t i = 0; i < n; ++i) {
                const double o = col.o[i], h = col.h[i], l = col.l[i], c = col.c[i], v = col.v[i];
                // The open and close are not held against the bound directly; they lie between low
                // and high, and those two are. The volume needs both ends tested, and -0.0 passes
                // 0.0 <= v.
                want = want && l <= o && o <= h && l <= c && c <= h && 0.0 <= v && v <= bound &&
                       std::fabs(l) <= bound && std::fabs(h) <= bound;
            }
            for (const auto& b : validators()) CHECK_EQ(ohlcv_all(b, col, bound), want);
        }
    }
}

// ----- weighted moving average -----

TEST(kernels_wma) {
    for (std::size_t p : {1, 2, 5, 8, 9, 13, 40}) {
        // The first length gives a single output, the next two add a handful of rows, and 70 * p +
        // 5 gives about 69 * p rows, long enough for running sums to be carried a good way and for
        // their rounding to show.
        for (std::size_t n : {p, p + 3, p + 8, 16 * p + 9, 70 * p + 5}) {
            auto run = [&](const Kernels& k, const std::vector<double>& x) {
                std::vector<double> out(n + 4, SENTINEL);
                k.wma(x.data(), n, p, out.data());
                return out;
            };
            const auto x = walk(n, n + p);
            const auto got = run(ref(), x);
            // Warm-up slots hold the quiet NaN; then the weighted mean.
            for (std::size_t i = 0; i + 1 < p; ++i) CHECK_BITS(got[i], NO_VALUE);
            for (std::size_t i = p - 1; i < n; ++i) {
                double num = 0.0;
                // The oldest value of the window has weight 1 and the newest weight p. For p = 5
                // the weights are 1, 2, 3, 4, 5 and the divisor below is 5 * 6 / 2 = 15, so a
                // constant column gives its own value back.
                for (std::size_t j = 0; j < p; ++j) num += static_cast<double>(j + 1) * x[i + 1 - p + j];
                const double want = num / (static_cast<double>(p) * static_cast<double>(p + 1) / 2.0);
                // The reference sums each window afresh, while a kernel may carry sums from row to
                // row, so the two are asked to agree within a relative tolerance. Equality between
                // the sets is checked separately, on the results themselves.
                CHECK(std::fabs(got[i] - want) <= 1e-12 * std::fabs(want));
            }
            for (std::size_t i = n; i < n + 4; ++i) CHECK(got[i] == SENTINEL);
            // This column holds 1e100 beside ordinary values, which swamps them in a sum.
            // Comparing it with a fresh sum would say little, so the sets are just compared with
            // one another here.
            const auto y = with_edges(n, 3 * n + p);
            matches_scalar("wma n=" + std::to_string(n) + " p=" + std::to_string(p),
                           [&](const Kernels& k) { return run(k, y); });
        }
    }
}

// ----- Bollinger bands -----

TEST(kernels_bollinger) {
    for (std::size_t p : {1u, 2u, 3u, 5u, 15u, 16u, 17u, 31u, 64u}) {
        // The lengths step from a single window, through one and three rows more, to many laps.
        // The lengths beyond multiples of p leave a few rows over, so the scalar remainder of a
        // vector body gets its share of the work.
        for (std::size_t len : {p, p + 1, p + 3, 16 * p + 5, 40 * p + 7, std::size_t{3001}}) {
            if (len < p) continue;
            const auto x = walk(len, p * 1000 + len);
            matches_scalar("bollinger p=" + std::to_string(p) + " len=" + std::to_string(len),
                           [&](const Kernels& k) {
                               // The scratch holds two values per slot of the window and the
                               // output four per row: upper band, middle, lower band and
                               // deviation, in the order the plain formula further down lays them
                               // out.
                               std::vector<double> u(2 * p), out(4 * len);
                               k.bollinger(x.data(), len, p, 2.0, u.data(), out.data());
                               return out;
                           });
        }
    }
    // Long enough for the stores that bypass the caches.
    const auto x = with_edges(70003, 7);
    matches_scalar("bollinger, streamed rows", [&](const Kernels& k) {
        std::vector<double> u(2 * 20), out(4 * x.size());
        k.bollinger(x.data(), x.size(), 20, 2.0, u.data(), out.data());
        return out;
    });
}

TEST(kernels_bollinger_zero_spread_and_warm_up) {
    const std::vector<double> flat(200, 3.0);
    check_each_set("bollinger over a flat column", [&](const Kernels& k) {
        std::vector<double> u(2 * 16), out(4 * flat.size());
        k.bollinger(flat.data(), flat.size(), 16, 2.0, u.data(), out.data());
        bool ok = true;
        // The first 15 rows have no full window of 16, and their four values each make the 60
        // slots checked here.
        for (std::size_t i = 0; i < 4 * 15; ++i) ok = ok && same_bits(out[i], NO_VALUE);
        for (std::size_t i = 15; i < flat.size(); ++i)
            ok = ok && same_bits(out[4 * i + 3], 0.0) && same_bits(out[4 * i + 1], 3.0) && same_bits(out[4 * i], 3.0);
        return ok;
    });
}

TEST(kernels_bollinger_rows_are_the_plain_formula) {
    std::mt19937_64 rng(17);
    std::normal_distribution<double> g(0.0, 3.0);
    for (std::size_t m : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 64u}) {
        std::vector<double> s1(m), s2(m), k(m, 100.0);
        for (std::size_t i = 0; i < m; ++i) {
            s1[i] = g(rng);
            // A second sum of -0.0 makes the variance -(m1 * m1), which is zero or less, so each
            // third row takes the clamp. The rest take a random size and land on either side of
            // it.
            s2[i] = i % 3 == 0 ? -0.0 : std::fabs(g(rng));  // clamped and plain variances
        }
        std::vector<double> want(4 * m);
        for (std::size_t i = 0; i < m; ++i) {
            // The sums are of distances from the anchor, 100 here, over 7 values. With s1 = 14 and
            // s2 = 63 the mean lies 2 above the anchor and the variance is 9 - 4 = 5, so the
            // middle is 102 and the upper band 102 + 2 * sqrt(5).
            const double m1 = s1[i] / 7.0;
            double var = s2[i] / 7.0 - m1 * m1;
            // Rounding can leave the difference of two nearly equal terms a little below zero, and
            // its root would be NaN. The test is written as "not greater" so that NaN too becomes
            // zero; a vector body needs a comparison with the same outcome.
            if (!(var > 0.0)) var = 0.0;
            want[4 * i] = (100.0 + m1) + 2.0 * std::sqrt(var);
            want[4 * i + 1] = 100.0 + m1;
            want[4 * i + 2] = (100.0 + m1) - 2.0 * std::sqrt(var);
            want[4 * i + 3] = std::sqrt(var);
        }
        // Streaming changes how rows reach memory and may not change a value, so both ways are
        // held to the same expected rows. The counts include 0 and those below a vector's width,
        // where there may be nothing to stream.
        for (bool stream : {false, true})
            for (const Kernels* s : runnable_sets()) {
                std::vector<double> got(4 * m);
                s->bollinger_rows(s1.data(), s2.data(), k.data(), m, 7.0, 2.0, got.data(), stream, true);
                same_column(std::string("bollinger_rows [") + s->name + "]", got, want);
            }
    }
}

// ----- average true range -----

TEST(kernels_atr) {
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 20; ++round) {
        const std::size_t n = 1 + static_cast<std::size_t>(u(rng) * 3000);
        // One bar more than there are rows: row i needs the close of row i - 1, so the rows run
        // from 1 to n and row 0 just supplies a previous close.
        const Hlc b = random_hlc(n + 1, static_cast<unsigned>(round) + 100);
        // The period is a whole number from 1 to 50 and the three constants derive from it. For 14
        // they are 1/14, about 13/14 and about 13. Period 1 gives a lambda and an nm1 of 0, so the
        // average forgets its past and equals the true range.
        const double recip = 1.0 / (1.0 + std::floor(u(rng) * 50));
        const double lambda = recip * (1.0 / recip - 1.0);
        const double nm1 = 1.0 / recip - 1.0;
        // Every form over the same rows: the judging ones on valid rows
        // answer what the plain ones do.
        auto run = [&](const Kernels& k) {
            std::vector<double> all, out(n + 1, SENTINEL);
            // The layout of this column matters to the checks below. Slot 0 is the last average of
            // the plain form, slots 1 to n + 1 its output with row 0 untouched, slot n + 2 the
            // last average of the exact form, and from n + 3 on the exact output.
            all.push_back(k.atr(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, recip, lambda, 1.5, out.data()));
            all.insert(all.end(), out.begin(), out.end());
            double y = 1.5;
            // The answer n + 1 is the end of the range, meaning that no row failed. The call
            // writes over `out`, which is harmless because the plain rows were copied just before
            // and the exact form overwrites them next; moving the copy below this call would
            // record the wrong rows.
            CHECK_EQ(k.atr_judged(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, recip, lambda, 1e100, &y, out.data()),
                     n + 1);
            CHECK_BITS(y, all[0]);
            all.push_back(k.atr_exact(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, nm1, recip, 1.5, out.data()));
            all.insert(all.end(), out.begin(), out.end());
            double v = 1.5;
            std::vector<double> judged(n + 1, SENTINEL);
            CHECK_EQ(k.atr_exact_judged(b.h.data(), b.l.data(), b.c.data(), 1, n + 1, nm1, recip, &v, judged.data()),
                     n + 1);
            CHECK(same_bits(v, all[n + 2]));
            // Judging must not disturb the arithmetic, so its rows are compared with those of the
            // unjudged form. Row 0 is left out because neither form writes it.
            for (std::size_t i = 1; i <= n; ++i) CHECK(same_bits(judged[i], out[i]));
            return all;
        };
        // The exact form is the streaming step bit for bit.
        const auto got = run(ref());
        double v = 1.5;
        for (std::size_t i = 1; i <= n; ++i) {
            // The old average is weighted by the period less one, the true range is added with a
            // single rounding, and the result is scaled. From 1.5 with period 14 and a true range
            // of 2.9 that is (19.5 + 2.9) / 14 = 1.6. A separate multiply and add would round
            // twice and differ in the last bit.
            v = std::fma(v, nm1, true_range(b.h[i], b.l[i], b.c[i - 1])) * recip;
            // The offset follows from the layout built in run(): the exact output starts at n + 3
            // with its unwritten row 0, so row i lies at n + 3 + i.
            CHECK_BITS(got[n + 3 + i], v);
        }
        matches_scalar("atr round " + std::to_string(round), run);
    }
}

TEST(kernels_atr_exact_on_signed_zeros) {
    // Bars at zero with both signs: the true range takes |high - close| as the
    // streaming step does, +0.0 for -0.0 - +0.0.
    const std::vector<double> h = {-0.0, -0.0, 0.0, -0.0, 1.0, -0.0}, l = {-0.0, -0.0, -0.0, -0.0, 0.0, -0.0},
                              c = {0.0, -0.0, 0.0, -0.0, 0.5, -0.0};
    // The seed makes the sign of the true range visible. From -0.0, adding a true range of +0.0
    // gives +0.0, while a true range of -0.0 would leave -0.0. A seed of 1.0 shows the same bars
    // on ordinary values.
    for (double seed : {-0.0, 0.0, 1.0})
        check_each_set("atr_exact on signed zeros", [&](const Kernels& k) {
            std::vector<double> out(h.size());
            double v = seed;
            const double last = k.atr_exact(h.data(), l.data(), c.data(), 1, h.size(), 2.0, 1.0 / 3.0, v, out.data());
            bool ok = true;
            for (std::size_t i = 1; i < h.size(); ++i) {
                v = std::fma(v, 2.0, true_range(h[i], l[i], c[i - 1])) * (1.0 / 3.0);
                ok = ok && same_bits(out[i], v);
            }
            return ok && same_bits(last, v);
        });
}

TEST(kernels_atr_judging_stops_at_the_first_failing_row) {
    Hlc b = random_hlc(1200, 8);
    // The bad bar sits well inside the second block of 512 rows, so the row-wise and the
    // block-wise form have to give different answers for it.
    b.c[700] = b.l[700] - 1.0;  // close below low
    check_each_set("atr judging", [&](const Kernels& k) {
        std::vector<double> out(1200);
        double v = 1.0;
        bool ok = k.atr_exact_judged(b.h.data(), b.l.data(), b.c.data(), 1, 1200, 13.0, 1.0 / 14, &v, out.data()) ==
                  700;
        // The carried average must be that of the last good row, 699, and not include the failing
        // one. A caller can then go on from the reported row by another road.
        ok = ok && same_bits(v, out[699]);
        // The blocked form answers the first row of the failing block.
        v = 1.0;
        // Rows start at 1, so the blocks are 1 to 512 and 513 to 1024. Row 700 fails in the second
        // one, which is refused whole: the answer is 513 and the average is that of row 512. This
        // call writes over `out`, so it must stay below the comparison with row 699.
        ok = ok && k.atr_judged(b.h.data(), b.l.data(), b.c.data(), 1, 1200, 1.0 / 14, 13.0 / 14, 1e100, &v,
                                out.data()) == 513;
        return ok && same_bits(v, out[512]);
    });
}

// ----- rolling skewness and correlation -----

namespace {

// The two tolerances are passed to the kernels with each call, so the sets compared with each
// other work to the same limit. Changing one changes the rows at which a guard acts, in all of
// them alike.
constexpr double SKEW_TOL = 0x1p-13;
constexpr double PAIR_TOL = 0x1p-26;

std::vector<double> run_skewness(const Kernels& k, const std::vector<double>& x, std::size_t p) {
    // Three values of scratch per slot of the window. Filling it with the sentinel means that a
    // body reading scratch it has not yet written brings 12345 into its sums, where a zeroed
    // buffer would have hidden the mistake.
    std::vector<double> u(3 * p, SENTINEL), out(x.size(), SENTINEL);
    k.skewness(x.data(), x.size(), p, SKEW_TOL, u.data(), out.data());
    return out;
}

std::vector<double> run_pearson(const Kernels& k, const std::vector<double>& a, const std::vector<double>& b,
                                std::size_t p) {
    // Two series need five scratch values per slot where skewness needs three. Both columns must
    // have the same length, since a's size is the one passed on.
    std::vector<double> u(5 * p, SENTINEL), out(a.size(), SENTINEL);
    k.pearson(a.data(), b.data(), a.size(), p, PAIR_TOL, u.data(), out.data());
    return out;
}

// A walk with what makes the guard restart a lap: flat stretches (one of a
// value whose mean is inexact), an outlier and a jump, all within the bound.
std::vector<double> with_stretches(std::size_t n, std::uint64_t seed) {
    std::vector<double> x = walk(n, seed);
    // With n = 100, rows 20 to 29 repeat row 20, rows 50 to 59 hold 0.1, row 66 is the outlier and
    // rows 80 to 99 are lifted by a million. Below ten values n / 10 is zero and both flat
    // stretches vanish, and the outlier needs more than ten.
    for (std::size_t i = n / 5; i < n / 5 + n / 10 && i < n; ++i) x[i] = x[n / 5];
    for (std::size_t i = n / 2; i < n / 2 + n / 10 && i < n; ++i) x[i] = 0.1;
    if (n > 10) x[(2 * n) / 3] = 1e12;
    for (std::size_t i = (4 * n) / 5; i < n; ++i) x[i] += 1e6;
    return x;
}

// Skewness and correlation of each full window by two passes in long double.
long double ref_skew(const double* w, std::size_t p) {
    long double m = 0, m2 = 0, m3 = 0;
    for (std::size_t i = 0; i < p; ++i) m += w[i];
    m /= p;
    for (std::size_t i = 0; i < p; ++i) {
        // The deviations are taken from the finished mean in a second pass, which avoids the
        // cancellation a running sum suffers. For the window 0, 0, 3 the mean is 1, the second
        // moment 2 and the third 2, so the skewness is 2 / (2 * sqrt(2)), about 0.707.
        const long double d = w[i] - m;
        m2 += d * d;
        m3 += d * d * d;
    }
    m2 /= p;
    m3 /= p;
    // The moments are divided by p, not by p - 1, and a window without spread answers 0 in place
    // of dividing zero by zero. The kernels are held to both choices.
    return m2 > 0 ? m3 / (m2 * std::sqrt(m2)) : 0.0L;
}
long double ref_corr(const double* a, const double* b, std::size_t p) {
    long double ma = 0, mb = 0, va = 0, vb = 0, c = 0;
    for (std::size_t i = 0; i < p; ++i) ma += a[i], mb += b[i];
    ma /= p;
    mb /= p;
    for (std::size_t i = 0; i < p; ++i) {
        va += (a[i] - ma) * (a[i] - ma);
        vb += (b[i] - mb) * (b[i] - mb);
        c += (a[i] - ma) * (b[i] - mb);
    }
    // The sums are left undivided, because the factor 1 / p would cancel between the numerator and
    // the root. For 0, 1 against 0, 2 they are 0.5, 2 and 1, and the correlation is 1. If either
    // series is flat the answer is 0.
    return va > 0 && vb > 0 ? c / std::sqrt(va * vb) : 0.0L;
}

const std::size_t LAP_PERIODS[] = {3, 4, 5, 15, 16, 17, 31, 64};

std::vector<std::size_t> lap_lengths(std::size_t p) {
    // The list is not sorted and need not be. It runs from a single full window to 40 * p + 7
    // rows, with small remainders, and adds a fixed 3001 that gives short periods many more laps.
    // Callers skip a length shorter than the period, since the kernels are then without a full
    // window.
    return {p, p + 1, p + 3, 2 * p, 2 * p + 5, 16 * p + 5, 17 * p + 3, 40 * p + 7, 3001};
}

}  // namespace

TEST(kernels_skewness_sets_agree) {
    for (std::size_t p : LAP_PERIODS)
        for (std::size_t len : lap_lengths(p)) {
            if (len < p) continue;
            const std::string what = " p=" + std::to_string(p) + " len=" + std::to_string(len);
            const auto x = walk(len, p * 31 + len);
            matches_scalar("skewness" + what, [&](const Kernels& k) { return run_skewness(k, x, p); });
            // The stretched column drives the sets through their restarts. They must restart at
            // the same rows, because a lap begun elsewhere rounds differently and the comparison
            // would show it.
            const auto y = with_stretches(len, p + len);
            matches_scalar("skewness, stretches" + what, [&](const Kernels& k) { return run_skewness(k, y, p); });
        }
}

TEST(kernels_skewness_against_two_passes) {
    for (std::size_t p : LAP_PERIODS) {
        for (const auto& x : {walk(40 * p + 7, p), with_stretches(40 * p + 7, p + 1)}) {
            const auto out = run_skewness(ref(), x, p);
            bool ok = true;
            for (std::size_t i = 0; i + 1 < p; ++i) ok = ok && std::isnan(out[i]);
            for (std::size_t t = p - 1; t < x.size(); ++t) {
                // Row t closes the window that starts at t + 1 - p, so the pointer handed to the
                // reference is that of the oldest value.
                const long double want = ref_skew(x.data() + t + 1 - p, p);
                // The tolerance is absolute for small results and relative above 1. An outlier of
                // 1e12 or a jump of a million in the column has to be survived within this same
                // limit, which is what tests the guard.
                ok = ok && std::fabs(out[t] - static_cast<double>(want)) <= 1e-8 * std::fmax(1.0, std::fabs(out[t]));
            }
            CHECK(ok);
        }
    }
}

TEST(kernels_skewness_flat_windows_are_zero) {
    // A flat column, and flat stretches after varying values (0.1 sums
    // inexactly): every flat window answers exactly 0.
    for (std::size_t p : {3u, 16u, 40u}) {
        std::vector<double> x = walk(30 * p, p);
        for (std::size_t i = 5 * p; i < 9 * p; ++i) x[i] = 0.1;
        for (std::size_t i = 20 * p; i < 30 * p; ++i) x[i] = 2.5;
        check_each_set("skewness flat p=" + std::to_string(p), [&](const Kernels& k) {
            const auto out = run_skewness(k, x, p);
            bool ok = true;
            // The value 0.1 fills rows 5p to 9p - 1, so from row 6p - 1 on the window lies wholly
            // inside it. For p = 3 those are rows 15 to 26, and rows 18 to 26 are checked. The
            // bits must be those of +0.0: a remainder of rounding divided by another would give an
            // arbitrary number here.
            for (std::size_t t = 6 * p; t < 9 * p; ++t) ok = ok && same_bits(out[t], 0.0);
            for (std::size_t t = 21 * p; t < 30 * p; ++t) ok = ok && same_bits(out[t], 0.0);
            const auto flat = run_skewness(k, std::vector<double>(5 * p, 0.1), p);
            for (std::size_t t = p - 1; t < flat.size(); ++t) ok = ok && same_bits(flat[t], 0.0);
            return ok;
        });
    }
}

TEST(kernels_pearson_sets_agree) {
    // Correlation is defined from two values on, so the periods begin at 2, one below those of
    // skewness.
    for (std::size_t p : {2u, 3u, 5u, 15u, 16u, 17u, 31u, 64u})
        for (std::size_t len : lap_lengths(p)) {
            if (len < p) continue;
            const std::string what = " p=" + std::to_string(p) + " len=" + std::to_string(len);
            const auto a = walk(len, p * 7 + len), b = walk(len, p * 7 + len + 1);
            matches_scalar("pearson" + what, [&](const Kernels& k) { return run_pearson(k, a, b, p); });
            const auto c = with_stretches(len, p + len);
            matches_scalar("pearson, stretches" + what, [&](const Kernels& k) { return run_pearson(k, c, a, p); });
        }
}

TEST(kernels_pearson_against_two_passes) {
    for (std::size_t p : {2u, 3u, 5u, 16u, 17u, 64u}) {
        const std::size_t n = 40 * p + 7;
        const auto a = walk(n, p), noise = walk(n, p + 9);
        std::vector<double> b(n);
        // Half of one walk plus another gives pairs that are partly correlated, so the expected
        // values are spread between the extremes and errors in the covariance cannot hide behind a
        // result near 1.
        for (std::size_t i = 0; i < n; ++i) b[i] = 0.5 * a[i] + noise[i];
        const auto s = with_stretches(n, p + 3);
        for (const auto& [x, y] : {std::pair{a, b}, std::pair{s, b}, std::pair{b, s}}) {
            const auto out = run_pearson(ref(), x, y, p);
            // The periods start at 2, so row 0 has no full window and must hold NaN; the second
            // half of the condition would matter for a period of 1.
            bool ok = std::isnan(out[0]) || p == 1;
            for (std::size_t t = p - 1; t < n; ++t) {
                const long double want = ref_corr(x.data() + t + 1 - p, y.data() + t + 1 - p, p);
                ok = ok && std::fabs(out[t] - static_cast<double>(want)) <= 1e-9;
            }
            CHECK(ok);
        }
    }
}

TEST(kernels_pearson_near_the_bound_and_flat) {
    // Variances near 1e200 overflow their product: the roots are taken apart.
    std::vector<double> a(64), b(64);
    for (std::size_t i = 0; i < 64; ++i) {
        // The values are multiples of 1e99 up to 1e100 and b is exactly -2 times a, so the
        // correlation is -1 by construction. The planted pair at row 5 keeps that ratio. The
        // product of the two variances, near 1e400, is beyond the range of a double, while the
        // product of their roots is not.
        a[i] = 1e99 * static_cast<double>((i * 37) % 11);
        b[i] = -2.0 * a[i];
    }
    a[5] = 1e100;
    b[5] = -2e100;
    check_each_set("pearson near the bound", [&](const Kernels& k) {
        const auto out = run_pearson(k, a, b, 8);
        bool ok = true;
        for (std::size_t t = 7; t < 64; ++t) ok = ok && std::fabs(out[t] + 1.0) < 1e-12;
        // A flat series correlates 0 exactly, whatever the other does.
        std::vector<double> flat(64, 0.1);
        const auto z = run_pearson(k, flat, b, 8);
        for (std::size_t t = 7; t < 64; ++t) ok = ok && same_bits(z[t], 0.0);
        return ok;
    });
}

// ----- sliding-window extremes -----

namespace {
// The window from t scanned from its oldest value: a value replaces the kept
// one when it is larger (smaller), or equal and the newest is asked for.
struct Scanned {
    double value;
    double place;
};
Scanned scan_window(const std::vector<double>& x, std::size_t t, std::size_t w, bool highest, bool newest) {
    Scanned s{x[t], 0.0};
    for (std::size_t k = 1; k < w; ++k) {
        const double v = x[t + k];
        // The comparison is strict, so on a tie the older value stays unless the newest is asked
        // for. In 1, 3, 3, 2 the highest is 3, at place 1 by the oldest rule and at place 2 by the
        // newest. Zeros of either sign compare equal, so the rule also decides which sign comes
        // out.
        const bool beyond = highest ? v > s.value : v < s.value;
        if (beyond || (newest && v == s.value)) s = {v, static_cast<double>(k)};
    }
    return s;
}

// Small integers and both zeros: ties everywhere, and extremes of either
// sign of zero.
std::vector<double> tied_values(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    const double pool[] = {-2.0, -1.0, -0.0, 0.0, 1.0, 2.0};
    std::vector<double> x(n);
    for (double& v : x) v = pool[std::uniform_int_distribution<int>(0, 5)(g)];
    return x;
}

// Every kernel output of one window length over x, framed by sentinels:
// values then places, for the four rules.
std::vector<double> run_extremes(const Kernels& k, const std::vector<double>& x, std::size_t w) {
    // The kernels are told the number of windows, not of values. The test before the subtraction
    // keeps the count at 0 when the column is shorter than a window, where the difference would
    // wrap to a huge number.
    const std::size_t count = x.size() >= w ? x.size() - w + 1 : 0;
    std::vector<double> all;
    for (int rule = 0; rule < 4; ++rule) {
        // Bit 0 of the rule chooses highest over lowest and bit 1 newest over oldest, so the four
        // rounds are lowest oldest, highest oldest, lowest newest and highest newest. The expected
        // column in the test is built by the same bits and must keep this order.
        const bool highest = rule & 1, newest = rule & 2;
        std::vector<double> out(count + 2, SENTINEL), pos(count + 2, SENTINEL);
        k.window_extremes(x.data(), count, w, highest, newest, out.data());
        k.window_extreme_places(x.data(), count, w, highest, newest, pos.data());
        all.insert(all.end(), out.begin(), out.end());
        all.insert(all.end(), pos.begin(), pos.end());
    }
    return all;
}

const std::size_t EXTREME_WINDOWS[] = {1, 2, 3, 4, 5, 7, 8, 9, 14, 15, 16, 17, 20, 31, 33, 100, 511, 512, 513, 700, 1500};
}  // namespace

TEST(kernels_window_extremes_against_a_scan) {
    for (std::size_t w : EXTREME_WINDOWS) {
        // Lengths around the chunks of the levels and the blocks of long
        // windows; fewer values than a window give no output at all.
        for (std::size_t n : {std::size_t{0}, w - 1, w, w + 6, w + 7, w + 8, 3 * w + 5, std::size_t{3100}}) {
            for (int kind = 0; kind < 2; ++kind) {
                // The tied column tests the choice among equal values and the signs of zero, the
                // walk the ordinary case with few ties. A body that takes an extreme of two equal
                // zeros by instruction alone would pass on the second and may fail on the first.
                const std::vector<double> x = kind == 0 ? tied_values(n, w * 31 + n) : walk(n, w + 7 * n);
                const std::size_t count = n >= w ? n - w + 1 : 0;
                std::vector<double> want;
                for (int rule = 0; rule < 4; ++rule) {
                    const bool highest = rule & 1, newest = rule & 2;
                    std::vector<double> vals, places;
                    for (std::size_t t = 0; t < count; ++t) {
                        const Scanned s = scan_window(x, t, w, highest, newest);
                        vals.push_back(s.value);
                        places.push_back(s.place);
                    }
                    // Values, two sentinels, places, two sentinels: this mirrors how run_extremes
                    // lays out one rule, so a difference in the frame is reported like a wrong
                    // value.
                    want.insert(want.end(), vals.begin(), vals.end());
                    want.insert(want.end(), {SENTINEL, SENTINEL});
                    want.insert(want.end(), places.begin(), places.end());
                    want.insert(want.end(), {SENTINEL, SENTINEL});
                }
                const std::string what = "window extremes w=" + std::to_string(w) + " n=" + std::to_string(n);
                same_column(what, run_extremes(ref(), x, w), want);
                matches_scalar(what, [&](const Kernels& k) { return run_extremes(k, x, w); });
            }
        }
    }
}

TEST(kernels_window_extremes_keep_the_asked_zero) {
    // One window of zeros of both signs: the newest is -0.0, the oldest +0.0.
    const std::vector<double> x = {0.0, -0.0, 0.0, -0.0};
    check_each_set("signed zeros", [&](const Kernels& k) {
        double out[4];
        bool ok = true;
        // A single window of four values, so one slot of `out` is written per call. The highest
        // and the lowest are both zero here, and the sign alone tells which of the four values was
        // kept; the places asked for afterwards confirm it with 3 and 0.
        k.window_extremes(x.data(), 1, 4, true, true, out);
        ok = ok && same_bits(out[0], -0.0);
        k.window_extremes(x.data(), 1, 4, true, false, out);
        ok = ok && same_bits(out[0], 0.0);
        k.window_extremes(x.data(), 1, 4, false, true, out);
        ok = ok && same_bits(out[0], -0.0);
        k.window_extreme_places(x.data(), 1, 4, false, true, out);
        ok = ok && out[0] == 3.0;
        k.window_extreme_places(x.data(), 1, 4, false, false, out);
        return ok && out[0] == 0.0;
    });
}

namespace {
// Rows of the range oscillators by their formulas over scanned windows:
// hh, ll the newest of equal extremes of the window from t.
std::vector<double> range_reference(const std::vector<double>& wh, const std::vector<double>& wl, std::size_t w,
                                    const Hlc& b, bool williams) {
    std::vector<double> out;
    for (std::size_t t = 0; t < b.h.size(); ++t) {
        // Row t looks at wh[t] to wh[t + w - 1], whose last value belongs to bar t itself. The
        // window columns therefore hold w - 1 values more than the bars.
        const double hh = scan_window(wh, t, w, true, true).value, ll = scan_window(wl, t, w, false, true).value;
        const double range = hh - ll;
        // A flat window has no range to divide by, so both oscillators answer the middle of their
        // scale. Otherwise, with highest 2, lowest -2 and a close of 1, Williams gives -25 and %K
        // gives 75. The scaling comes before the division, and a body that divided first would
        // round differently.
        if (range == 0.0) out.push_back(williams ? -50.0 : 50.0);
        else if (williams) out.push_back(((hh - b.c[t]) * -100.0) / range);
        else out.push_back(((b.c[t] - ll) * 100.0) / range);
    }
    return out;
}

// The kernel's rows framed by sentinels, then 1 when it found every row good.
std::vector<double> run_range_windows(const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                                      std::size_t w, const Hlc& b, bool williams) {
    const std::size_t n = b.h.size();
    // The extremes get room for n rows as working space. They are not returned, so the comparison
    // is on the finished rows, the frame and the verdict.
    std::vector<double> out(n + 2, SENTINEL), hh(n), ll(n);
    // The two kernels take the same arguments, so the flag just selects a pointer from the table.
    const bool ok = (williams ? k.williams_r_windows : k.stochastic_k_windows)(
        wh.data(), wl.data(), w, b.h.data(), b.l.data(), b.c.data(), n, hh.data(), ll.data(), out.data());
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}

// Windows of tied values with both zeros, lows below the highs: flat ranges,
// and numerators of either sign of zero.
void range_windows_of(std::size_t n, std::size_t w, std::uint64_t seed, std::vector<double>& wh,
                      std::vector<double>& wl, Hlc& b) {
    wh = tied_values(n + w - 1, seed);
    wl = tied_values(n + w - 1, seed + 1);
    // The highs and lows are drawn apart and may cross, so a crossing pair is swapped. A low equal
    // to its high stays, and gives flat ranges; +0.0 and -0.0 count as equal here and may stand in
    // either column.
    for (std::size_t i = 0; i < wl.size(); ++i)
        if (wl[i] > wh[i]) std::swap(wl[i], wh[i]);
    b = Hlc{};
    for (std::size_t t = 0; t < n; ++t) {
        // Bar t repeats the newest value of its window. The kernels read both, the bars to judge a
        // row and the windows to find the extremes, so tests that plant a value have to change the
        // two together.
        b.h.push_back(wh[t + w - 1]);
        b.l.push_back(wl[t + w - 1]);
        // Closes cycle through the high, the low and a zero, the zero being negative on even rows
        // and positive on odd ones. A zero that falls outside its bar is replaced by the low on
        // the next line, which keeps the rows valid.
        b.c.push_back(t % 3 == 0 ? b.h.back() : t % 3 == 1 ? b.l.back() : (t % 2 ? 0.0 : -0.0));
        if (b.c.back() > b.h.back() || b.c.back() < b.l.back()) b.c.back() = b.l.back();
    }
}

// fails(set, wh, wl, w, bars) for bars with one bad row, at the edges of the
// eight-row groups and in the tail, for windows by levels and by blocks; the
// first `rules` of: high NaN, low -inf, low above high, close above the high,
// close below the low, close NaN.
template <class Fails>
void each_bad_row(int rules, Fails fails) {
    for (std::size_t w : {3u, 600u}) {
        std::vector<double> wh, wl;
        Hlc good;
        // Nineteen rows make two groups of eight and a tail of three. The positions below are the
        // first and last row of each group and the last row of the tail.
        range_windows_of(19, w, 5, wh, wl, good);
        for (std::size_t at : {0u, 7u, 8u, 15u, 18u}) {
            // One rule is broken at a time and in the bars alone; the window columns stay good. A
            // body therefore has to judge the bars themselves and cannot rely on a bad value
            // showing up in an extreme. Rules from 3 on touch just the close, so a kernel that
            // does not take closes passes 3 here.
            for (int rule = 0; rule < rules; ++rule) {
                Hlc b = good;
                if (rule == 0) b.h[at] = QNAN;
                if (rule == 1) b.l[at] = -INF;
                if (rule == 2) b.l[at] = b.h[at] + 1.0;
                if (rule == 3) b.c[at] = b.h[at] + 1.0;
                if (rule == 4) b.c[at] = b.l[at] - 1.0;
                if (rule == 5) b.c[at] = QNAN;
                check_each_set("a bad row at " + std::to_string(at) + " (rule " + std::to_string(rule) + ")",
                               [&](const Kernels& k) { return fails(k, wh, wl, w, b); });
            }
        }
    }
}
}  // namespace

TEST(kernels_range_windows) {
    for (std::size_t w : {1u, 2u, 3u, 5u, 14u, 15u, 512u, 513u, 700u}) {
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 600u, 2000u}) {
            std::vector<double> wh, wl;
            Hlc b;
            range_windows_of(n, w, w * 13 + n, wh, wl, b);
            for (bool williams : {true, false}) {
                std::vector<double> want = range_reference(wh, wl, w, b, williams);
                // The expected column ends with the two untouched frame slots and a verdict of 1,
                // since the generated bars pass the rules.
                want.insert(want.end(), {SENTINEL, SENTINEL, 1.0});
                const std::string what = std::string(williams ? "williams" : "%K") + " w=" + std::to_string(w) +
                                         " n=" + std::to_string(n);
                same_column(what, run_range_windows(ref(), wh, wl, w, b, williams), want);
                matches_scalar(what, [&](const Kernels& k) { return run_range_windows(k, wh, wl, w, b, williams); });
            }
        }
    }
    // Each rule fails a row wherever it sits, in the eight-row groups or after.
    for (bool williams : {true, false})
        each_bad_row(6, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                            std::size_t w, const Hlc& b) {
            // The last element is the verdict. What a set wrote before it refused is not looked
            // at, so the bodies are free to differ there.
            return run_range_windows(k, wh, wl, w, b, williams).back() == 0.0;
        });
}

namespace {
std::vector<double> run_donchian_windows(const Kernels& k, const std::vector<double>& wh,
                                         const std::vector<double>& wl, std::size_t w, const Hlc& b) {
    const std::size_t n = b.h.size();
    // Three values per row: upper, middle and lower. The function takes no closes, unlike the
    // oscillators above.
    std::vector<double> out(3 * n + 2, SENTINEL), hh(n), ll(n);
    const bool ok = k.donchian_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), n, hh.data(), ll.data(),
                                       out.data());
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}
}  // namespace

TEST(kernels_donchian_windows) {
    for (std::size_t w : {1u, 2u, 3u, 20u, 33u, 512u, 513u, 700u}) {
        for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 600u, 2000u}) {
            std::vector<double> wh, wl;
            Hlc b;
            range_windows_of(n, w, w * 17 + n, wh, wl, b);
            // Extremes near the largest double: the midpoint halves first.
            if (n > 3) {
                // Row 2's bar and the newest value of its window are changed together. With the
                // highest at 1e308 and the lowest at -1e308 the midpoint is 0. The windows of
                // later rows that still contain row 2 meet the same extremes.
                wh[w - 1 + 2] = b.h[2] = 1e308;
                wl[w - 1 + 2] = b.l[2] = -1e308;
            }
            std::vector<double> want;
            for (std::size_t t = 0; t < n; ++t) {
                // Here the oldest of equal extremes is kept, where the oscillators keep the
                // newest. With zeros of both signs in the windows the two rules give different
                // bits.
                const double hh = scan_window(wh, t, w, true, false).value;
                const double ll = scan_window(wl, t, w, false, false).value;
                const double half = 8.988465674311579e307;
                // If both extremes are at most `half` in size their sum cannot overflow, and it is
                // formed before halving. Halving first suits large values but loses the last bit
                // of the smallest: two extremes of 5e-324 would each halve to 0. A body has to
                // branch at the same limit to give the same bits.
                const double mid = std::fabs(hh) <= half && std::fabs(ll) <= half ? (hh + ll) * 0.5
                                                                                 : hh * 0.5 + ll * 0.5;
                want.insert(want.end(), {hh, mid, ll});
            }
            want.insert(want.end(), {SENTINEL, SENTINEL, 1.0});
            const std::string what = "donchian w=" + std::to_string(w) + " n=" + std::to_string(n);
            same_column(what, run_donchian_windows(ref(), wh, wl, w, b), want);
            matches_scalar(what, [&](const Kernels& k) { return run_donchian_windows(k, wh, wl, w, b); });
        }
    }
    // The close is not read: only the rules on high and low can fail.
    each_bad_row(3, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl, std::size_t w,
                        const Hlc& b) { return run_donchian_windows(k, wh, wl, w, b).back() == 0.0; });
}

// ----- the exact column roads of SMA, EMA, the rates of change, CMO, TRIX,
// and the judged fast bodies of SMA and EMA -----

namespace {

// Columns for the exact roads: random values with the edges planted, a walk
// with a flat stretch (zero changes), and copies with a hazard at a block
// edge, inside a block and near the end.
std::vector<std::vector<double>> road_columns(std::size_t n, std::uint64_t seed) {
    std::vector<std::vector<double>> cols = {with_edges(n, seed), walk(n, seed + 1)};
    // Forty equal values in a row, the one at n / 4 and the 39 after it, give zero changes for the
    // sums of gains and losses and runs of equal prices longer than the periods tested.
    for (std::size_t i = n / 4 + 1; i < n / 4 + 40 && i < n; ++i) cols[1][i] = cols[1][n / 4];
    const double hazards[] = {QNAN, INF, -INF, DBL_MAX, -DBL_MAX};
    std::size_t k = 0;
    // For a column shorter than 3, n - 3 wraps to a huge number and the next line skips it, like
    // the other places beyond the end. Most callers start their rows 70 values in, so the hazards
    // at 511 and 512 meet them at rows 441 and 442, inside a block of 512.
    for (std::size_t at : {std::size_t(511), std::size_t(512), std::size_t(700), n - 3}) {
        if (at >= n) continue;
        auto x = walk(n, seed + 2 + at);
        // The index moves on when a hazard is used, so skipped places do not consume one. A column
        // of 1371 values gets NaN at 511, +inf at 512, -inf at 700 and the largest double at 1368,
        // each in a copy of its own.
        x[at] = hazards[k++ % std::size(hazards)];
        cols.push_back(x);
    }
    return cols;
}

// A set's whole answer as doubles: the rows done, the state after, and the
// outputs of the rows done.
std::vector<double> answer_of(std::size_t done, std::initializer_list<double> state, const std::vector<double>& out) {
    std::vector<double> v{static_cast<double>(done)};
    v.insert(v.end(), state);
    // Just the rows reported as done are taken. A set may have written into the block it refused,
    // and those slots are its own affair; the count, placed first, makes two answers of different
    // length differ at once.
    v.insert(v.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(done));
    return v;
}

// The plain road: rows in blocks of 512 through `row` (which answers the
// row's output and advances the state); a block that `good` refuses at its
// end stops the road, the state as before it.
template <class State, class Row, class Good>
std::size_t plain_blocks(std::size_t n, State& st, Row row, Good good, std::vector<double>& out) {
    std::size_t done = 0;
    while (done < n) {
        // With 1301 rows the blocks have 512, 512 and 277 rows. A block is taken whole or not at
        // all, so the result is a multiple of 512 or n itself.
        const std::size_t m = n - done < 512 ? n - done : 512;
        // The rows advance a copy, and the state is replaced after the block has passed. On a
        // refusal the caller's state is still that of the last good block, which is what the
        // kernels must leave behind as well.
        State t = st;
        bool ok = true;
        // A row can veto the block through `ok`, for faults that leave no mark in the state, while
        // `good` judges the state after the last row. Rows of a refused block have been written to
        // `out` by then, and answer_of cuts them off.
        for (std::size_t k = done; k < done + m; ++k) out[k] = row(t, k, ok);
        if (!(ok && good(t))) break;
        st = t;
        done += m;
    }
    return done;
}

bool fin(double v) { return std::isfinite(v); }

}  // namespace

TEST(kernels_exact_roads_are_the_plain_steps) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(9), std::size_t(512), std::size_t(1301)}) {
        for (const auto& x : road_columns(n + 70, n)) {
            // The steps look back p rows, and CMO one more for the change that leaves, so 15
            // values at most with the periods used. The 70 in front cover that with room to spare.
            const double* in = x.data() + 70;  // 70 readable values before the rows
            for (std::size_t p : {1, 5, 14}) {
                const double pf = static_cast<double>(p);
                // SMA: the leaving values are the column's own, p rows back.
                auto sma = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    // The starting sum is arbitrary and not that of the window. The step is under
                    // test, and it has to carry whatever it is given in the same way.
                    double s = 3.5;
                    const std::size_t done = k.sma_exact(in, in - p, n, pf, &s, out.data());
                    return answer_of(done, {s}, out);
                };
                {
                    std::vector<double> out(n, SENTINEL);
                    double s = 3.5;
                    const std::size_t done = plain_blocks(
                        n, s,
                        [&](double& t, std::size_t i, bool&) {
                            // The leaving value is subtracted first and the new one added to the
                            // difference. The order is part of the contract: (t + new) - old can
                            // round differently. An infinite or NaN sum cannot become finite again
                            // by this step, so testing it once at the end of the block is enough.
                            t = in[i] + (t - in[i - p]);
                            return t / pf;
                        },
                        fin, out);
                    same_column("sma_exact p=" + std::to_string(p), sma(ref()), answer_of(done, {s}, out));
                }
                matches_scalar("sma_exact p=" + std::to_string(p), sma);

                // EMA.
                const double a = 2.0 / (pf + 1.0), d = 1.0 - a;
                auto ema = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double y = 50.0;
                    const std::size_t done = k.ema_exact(in, n, a, d, &y, out.data());
                    return answer_of(done, {y}, out);
                };
                {
                    std::vector<double> out(n, SENTINEL);
                    double y = 50.0;
                    const std::size_t done = plain_blocks(
                        n, y, [&](double& t, std::size_t i, bool&) { return t = std::fma(a, in[i], d * t); }, fin,
                        out);
                    same_column("ema_exact p=" + std::to_string(p), ema(ref()), answer_of(done, {y}, out));
                }
                matches_scalar("ema_exact p=" + std::to_string(p), ema);

                // The rates of change, each kind.
                for (int kind = 0; kind < 5; ++kind) {
                    auto roc = [&](const Kernels& k) {
                        std::vector<double> out(n, SENTINEL);
                        return answer_of(k.rate_of_change(kind, in, in - p, n, out.data()), {}, out);
                    };
                    std::vector<double> out(n, SENTINEL);
                    int none = 0;
                    const std::size_t done = plain_blocks(
                        n, none,
                        [&](int&, std::size_t i, bool& ok) {
                            const double v = in[i], b = in[i - p];
                            // Each row stands alone here, with no state to carry a bad input to
                            // the end of the block, so the row itself reports it.
                            ok = ok && fin(v);
                            // From a base of 100 and a value of 110 the five kinds give 10, 0.1,
                            // 1.1, 110 and 10. The difference comes before the test for a zero
                            // base, which it does not need; the four quotients answer 0 there.
                            if (kind == 4) return v - b;
                            if (b == 0.0) return 0.0;
                            if (kind == 0) return ((v - b) / b) * 100.0;
                            if (kind == 1) return (v - b) / b;
                            if (kind == 2) return v / b;
                            return (v / b) * 100.0;
                        },
                        [](int) { return true; }, out);
                    const std::string what = "rate_of_change kind " + std::to_string(kind);
                    same_column(what, roc(ref()), answer_of(done, {}, out));
                    matches_scalar(what, roc);
                }

                // CMO: both changes from the column.
                auto cmo = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double g = 4.0, l = 2.5;
                    const std::size_t done = k.cmo_exact(in, n, p, &g, &l, out.data());
                    return answer_of(done, {g, l}, out);
                };
                {
                    struct Sums {
                        double g = 4.0, l = 2.5;
                    } sums;
                    std::vector<double> out(n, SENTINEL);
                    // One function serves both directions: a loss is the gain of the negated
                    // change, and a change of zero contributes +0.0 to both sums.
                    auto gain = [](double c) { return c > 0.0 ? c : 0.0; };
                    const std::size_t done = plain_blocks(
                        n, sums,
                        [&](Sums& t, std::size_t i, bool& ok) {
                            // The input must be tested itself. With a NaN the comparison in gain()
                            // is false and the change counts as 0, so the sums would stay finite
                            // and the bad row would go unseen.
                            ok = ok && fin(in[i]);
                            const double c = in[i] - in[i - 1], e = in[i - p] - in[i - p - 1];
                            t.g = (t.g - gain(e)) + gain(c);
                            t.l = (t.l - gain(-e)) + gain(-c);
                            const double s = t.g + t.l;
                            // Starting from gains of 4 and losses of 2.5, a rise of 1 with a
                            // leaving change of 0 gives 5 and 2.5, and the row is 250 / 7.5, about
                            // 33.3. When nothing has moved the sum is zero and the row answers 0.
                            return s == 0.0 ? 0.0 : ((t.g - t.l) * 100.0) / s;
                        },
                        [](const Sums& t) { return fin(t.g) && fin(t.l); }, out);
                    same_column("cmo_exact p=" + std::to_string(p), cmo(ref()),
                                 answer_of(done, {sums.g, sums.l}, out));
                }
                matches_scalar("cmo_exact p=" + std::to_string(p), cmo);

                // TRIX.
                auto trix = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double st[4] = {100.0, 99.0, 98.0, 97.0};
                    const std::size_t done = k.trix_exact(in, n, a, d, st, out.data());
                    return answer_of(done, {st[0], st[1], st[2], st[3]}, out);
                };
                {
                    struct Chain {
                        double e1 = 100.0, e2 = 99.0, e3 = 98.0, q = 97.0;
                    } ch;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, ch,
                        [&](Chain& t, std::size_t i, bool&) {
                            t.e1 = std::fma(a, in[i], d * t.e1);
                            t.e2 = std::fma(a, t.e1, d * t.e2);
                            t.e3 = std::fma(a, t.e2, d * t.e3);
                            // The last slot of the state is the third average as it was one row
                            // before, and the output is its change in percent. It is replaced
                            // after the division, so the order of these two steps matters. A
                            // previous average of zero answers 0.
                            const double v = t.q == 0.0 ? 0.0 : ((t.e3 - t.q) * 100.0) / t.q;
                            t.q = t.e3;
                            return v;
                        },
                        [](const Chain& t) { return fin(t.e1) && fin(t.e2); }, out);
                    same_column("trix_exact p=" + std::to_string(p), trix(ref()),
                                 answer_of(done, {ch.e1, ch.e2, ch.e3, ch.q}, out));
                }
                matches_scalar("trix_exact p=" + std::to_string(p), trix);
            }
        }
    }
}

namespace {

// The judged fast bodies with their input bound of 1e100: each value beyond
// it, or not finite, planted at each row of `at` (those within x) is found
// by every set, and exactly the bound is not. `takes(set, column)` answers
// whether the body took the column.
template <class Takes>
void finds_each_hazard(const std::string& what, const std::vector<double>& x, const std::vector<std::size_t>& at,
                       Takes takes) {
    for (std::size_t pos : at) {
        if (pos >= x.size()) continue;
        // The two values at exactly the bound close the list and must be accepted, so a set that
        // refuses too much fails as surely as one that misses a hazard. The expected answer is
        // computed from the value, and new hazards can be added without further change.
        for (double h : {QNAN, INF, -INF, ABOVE_BOUND, -ABOVE_BOUND, DBL_MAX, 1e100, -1e100}) {
            auto y = x;
            // The hazard goes into a fresh copy, so the columns tested differ from the clean one
            // in a single place.
            y[pos] = h;
            const bool in_bound = std::fabs(h) <= 1e100;
            const std::string where = show(h) + " at " + std::to_string(pos) + " of " + std::to_string(x.size());
            check_each_set(what + " finds " + where, [&](const Kernels& k) { return takes(k, y) == in_bound; });
        }
    }
}

// Rows 511 rows after `from` and every 512 rows on, below n: where the
// judged bodies test their running bound.
std::vector<std::size_t> with_block_edges(std::vector<std::size_t> at, std::size_t from, std::size_t n) {
    // From row 14 in a column of 3014 the edges are 525, 1037, 1549, 2061 and 2573. The list is
    // taken by value, so the caller's own list is unchanged and the longer one is returned.
    for (std::size_t e = from + 511; e < n; e += 512) at.push_back(e);
    return at;
}

}  // namespace

TEST(kernels_judged_fast_bodies) {
    for (std::size_t p : {1, 3, 14, 40}) {
        for (std::size_t n : {p, p + 5, p + 8, p + 17, 16 * p + 9, 3000 + p}) {
            const auto x = walk(n, n * 3 + p);
            // Clean columns: the values of the plain references.
            auto sma = [&](const Kernels& k, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                const bool ok = k.sma_bounded(col.data(), n, p, 1e100, out.data());
                out.push_back(ok ? 1.0 : 0.0);
                return out;
            };
            const double a = 2.0 / (static_cast<double>(p) + 1.0), d = 1.0 - a;
            auto ema = [&](const Kernels& k, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                double y = 100.0;
                // The body starts at row p with the average of row p - 1 passed in, and leaves the
                // last average in y. The seed of 100 is given, not computed from the column, so
                // the recursion is tested apart from the seeding.
                const bool ok = k.ema_bounded(col.data(), p, n, a, d, 1e100, &y, out.data());
                out.push_back(y);
                out.push_back(ok ? 1.0 : 0.0);
                return out;
            };
            {
                std::vector<double> want(n + 4, SENTINEL);
                brenzo::testing::ref_sma_laps(x.data(), n, p, want.data());
                want.push_back(1.0);
                same_column("sma_bounded n=" + std::to_string(n), sma(ref(), x), want);
                // Nothing after the seed (n = p): the seed answered, nothing
                // written.
                std::vector<double> ewant(n + 4, SENTINEL);
                // The reference fills ewant through its data pointer while the argument is being
                // evaluated, and push_back may move the storage after that. Taking the pointer
                // beforehand and using it after the push would not be valid.
                ewant.push_back(brenzo::testing::ref_ema_taps(x.data(), p, n, a, d, 100.0, ewant.data()));
                ewant.push_back(1.0);
                same_column("ema_bounded n=" + std::to_string(n), ema(ref(), x), ewant);
            }
            // Every set on the walk and on values with the edges planted
            // (the bound itself, signed zeros, the smallest subnormal).
            const auto e = with_edges(n, n * 7 + p);
            for (const auto* col : {&x, &e}) {
                matches_scalar("sma_bounded", [&](const Kernels& k) { return sma(k, *col); });
                matches_scalar("ema_bounded", [&](const Kernels& k) { return ema(k, *col); });
            }
            // The first window, a lap's first row, a block edge, the tail.
            std::vector<std::size_t> at = {0, p - 1, p, p + 1, n - 1, n / 2};
            // Rows of the window average come in laps of 16 * p starting at row p - 1, so for p =
            // 3 this adds rows 50, 98, 146 and so on. At such a row a body may start its sum
            // afresh, and the test for hazards must not be lost in the change.
            for (std::size_t s = p - 1 + 16 * p; s < n; s += 16 * p) at.push_back(s);
            at = with_block_edges(at, p, n);
            const std::string shape = " n=" + std::to_string(n) + " p=" + std::to_string(p);
            finds_each_hazard("sma_bounded" + shape, x, at,
                              [&](const Kernels& k, const std::vector<double>& y) { return sma(k, y).back() == 1.0; });
            finds_each_hazard("ema_bounded" + shape, x, at,
                              [&](const Kernels& k, const std::vector<double>& y) { return ema(k, y).back() == 1.0; });
        }
    }
}

// ----- the steady runs of the exact column roads -----

namespace {

fast::WmaLanes wma_lanes(std::size_t p, std::size_t m, double ws, double sum) {
    // The last value is the sum of the weights 1 to p, so for p = 4 it is (1 + 4) * 4 * 0.5 = 10.
    // The starting sums come from the caller and need not belong to any column.
    return {ws, sum, m, 16 * p, p, static_cast<double>(p), ((1.0 + static_cast<double>(p)) * static_cast<double>(p)) * 0.5};
}

// A run record's fields and the outputs, as one column of doubles.
void push_lanes(std::vector<double>& v, const WmaLanes& l) {
    // Three fields are compared after a call. The remaining ones depend on the period alone, as
    // wma_lanes shows.
    v.insert(v.end(), {l.ws, l.sum, static_cast<double>(l.m)});
}

}  // namespace

TEST(kernels_hma_rows) {
    for (const std::size_t p : {1u, 2u, 4u, 9u, 14u, 40u}) {
        // Period 1 would halve to 0, which is no window, so it is raised to 1. The third average
        // takes the rounded root: 4 for a period of 14 and 6 for 40.
        const std::size_t half = p / 2 ? p / 2 : 1;
        const std::size_t r = static_cast<std::size_t>(std::round(std::sqrt(static_cast<double>(p))));
        for (const std::size_t n : {4u, 8u, 20u, 64u, 2048u}) {
            // Spoiled by a NaN, or by a finite value beyond the fast road's bound.
            for (int spoil = 0; spoil < 3; ++spoil) {
                auto x = walk(n + p + 8, n * 7 + p);
                if (spoil) x[p + n / 2] = spoil == 1 ? QNAN : 2e100;
                for (int fast = 0; fast < 2; ++fast) {
                    // A NaN is refused by both roads. The finite value of 2e100 is beyond the
                    // bound of the fast road but nothing the exact road must refuse, so it
                    // separates the two.
                    const bool takes = spoil == 0 || (spoil == 2 && !fast);
                    matches_scalar("hma_rows p=" + std::to_string(p) + " n=" + std::to_string(n),
                                   [&](const Kernels& k) {
                                       std::vector<double> tape(4096 + 4, 0.5);
                                       // The sums and the tape start from made-up values, since
                                       // what is compared is how the sets carry them on. The third
                                       // entry of the tape is the amount that brings r up to a
                                       // multiple of four: 0 for r = 4 and 2 for r = 6.
                                       HmaRun run{wma_lanes(half, 3, 1e3, 2e2), wma_lanes(p, 16 * p - 5, 4e3, 7e2),
                                                  wma_lanes(r, 1, 10.0, 4.0), Tape{tape.data(), 4095, (4 - r % 4) % 4, 0}};
                                       std::vector<double> out(n + p + 8, SENTINEL);
                                       const bool ok = (fast ? k.hma_fast_rows : k.hma_rows)(x.data(), p, p + n, &run, out.data());
                                       CHECK_EQ(ok, takes);
                                       std::vector<double> v{static_cast<double>(ok)};
                                       // After a refusal the verdict alone is compared. The
                                       // outputs and the run may be left half advanced, so a
                                       // caller has to keep its own copy if it wants to go on from
                                       // the old state.
                                       if (!ok) return v;
                                       v.insert(v.end(), out.begin(), out.end());
                                       push_lanes(v, run.half);
                                       push_lanes(v, run.full);
                                       push_lanes(v, run.root);
                                       v.insert(v.end(), tape.begin(), tape.end());
                                       return v;
                                   });
                }
            }
        }
    }
}

TEST(kernels_trima_rows_and_fast) {
    for (const std::size_t p : {1u, 2u, 5u, 14u, 33u}) {
        // The two means are chained, and together they span a + b - 1 = p values. Period 5 gives 3
        // and 3, period 14 gives 7 and 8; an even period makes the second one longer.
        const std::size_t a = p - p / 2, b = p / 2 + 1;
        for (const std::size_t n : {4u, 16u, 100u, 2048u}) {
            auto x = walk(n + p + 8, n + 3 * p);
            matches_scalar("trima_rows p=" + std::to_string(p) + " n=" + std::to_string(n),
                           [&](const Kernels& k) {
                               std::vector<double> tape(4096 + 4, 0.25);
                               TrimaRun run{MeanLanes{500.0, 16 * a - 6, 16 * a, a, static_cast<double>(a)},
                                            MeanLanes{300.0, 2, 16 * b, b, static_cast<double>(b)},
                                            Tape{tape.data(), 4095, (4 - b % 4) % 4, 0}};
                               std::vector<double> out(n + p + 8, SENTINEL);
                               const bool ok = k.trima_rows(x.data(), p, p + n, &run, out.data());
                               // Here the outputs and the fields of both means are compared
                               // whatever the verdict is, unlike in the test above.
                               std::vector<double> v{static_cast<double>(ok), run.one.sum, run.two.sum,
                                                     static_cast<double>(run.one.m), static_cast<double>(run.two.m)};
                               v.insert(v.end(), out.begin(), out.end());
                               return v;
                           });
        }
        for (const std::size_t n : {p, p + 1, p + 100, std::size_t{5000}, std::size_t{20011}}) {
            const auto x = with_edges(n, n + p);
            matches_scalar("trima_fast p=" + std::to_string(p) + " n=" + std::to_string(n),
                           [&](const Kernels& k) {
                               // The scratch is sized by the function that goes with the kernel,
                               // from the two window lengths and not from the column, so a long
                               // column is worked through in the same room.
                               std::vector<double> scratch(trima_fast_room(a, b), SENTINEL);
                               std::vector<double> out(n + 4, SENTINEL);
                               k.trima_fast(x.data(), n, a, b, scratch.data(), out.data());
                               return out;
                           });
            // Against the two means over the whole column.
            const auto w = walk(n, n + 5 * p);
            std::vector<double> scratch(trima_fast_room(a, b)), got(n, SENTINEL);
            ref().trima_fast(w.data(), n, a, b, scratch.data(), got.data());
            for (std::size_t i = p - 1; i < n; ++i) {
                long double s = 0.0L;
                // The b newest means of a values each are averaged. The oldest value read is w[i +
                // 2 - a - b], which is w[i + 1 - p], so starting at row p - 1 keeps the reads
                // inside the column. Long double makes the error of the reference small beside the
                // tolerance.
                for (std::size_t j = i + 1 - b; j <= i; ++j) {
                    long double m = 0.0L;
                    for (std::size_t t = j + 1 - a; t <= j; ++t) m += w[t];
                    s += m / a;
                }
                const double want = static_cast<double>(s / b);
                CHECK(std::fabs(got[i] - want) <= 1e-10 * (1.0 + std::fabs(want)));
            }
        }
    }
}

TEST(kernels_stddev_rows) {
    for (const std::size_t p : {2u, 3u, 5u, 20u, 64u}) {
        for (const std::size_t n : {std::size_t{4}, std::size_t{12}, 4 * p, 4 * p + 4, std::size_t{2048}}) {
            for (int kind = 0; kind < 3; ++kind) {
                // Each kind draws its own walk, as the kind is part of the seed. Rows start at p,
                // so the values before it serve as the first window.
                auto x = walk(n + p + 8, n + 11 * p + kind);
                if (kind == 1)
                    for (std::size_t i = p + 1; i < p + n && i < p + 1 + p; ++i) x[i] = x[p];  // a window goes flat
                // The square of 1e200 is beyond the largest double, so a sum of squares cannot
                // stay finite once this value enters. The sets must agree on what they make of
                // that, including whether they refuse.
                if (kind == 2) x[p + n / 2] = 1e200;
                // A run can be handed over at any point of its cycle, so it starts at the
                // beginning, in the middle and at the last step. For p = 2 the last two coincide.
                for (const std::size_t since : {std::size_t{0}, p - 1, p / 2}) {
                    matches_scalar("stddev_rows p=" + std::to_string(p) + " n=" + std::to_string(n),
                                   [&](const Kernels& k) {
                                       // The run is set up as if row p - 1 had just been done: its
                                       // value is the last one seen, and the call goes on at row
                                       // p. The anchor and the sums are made up, so the results
                                       // are not the deviations of the column.
                                       StdDevRun run{100.0, 1.5, 40.0, 1e-9, x[p - 1], 1, since, p,
                                                     static_cast<double>(p), p * 0x1p-26, false};
                                       std::vector<double> out(n + p + 8, SENTINEL);
                                       const bool ok = k.stddev_rows(x.data(), p, p + n, &run, out.data());
                                       std::vector<double> v{static_cast<double>(ok)};
                                       if (!ok) return v;
                                       v.insert(v.end(), out.begin(), out.end());
                                       v.insert(v.end(), {run.anchor, run.s1, run.s2, run.floor, run.last,
                                                          static_cast<double>(run.run), static_cast<double>(run.since),
                                                          static_cast<double>(run.idle)});
                                       return v;
                                   });
                }
            }
        }
    }
}

TEST(kernels_directional_movement_and_natr_rows) {
    for (const std::size_t n : {4u, 8u, 32u, 2048u}) {
        for (int spoil = 0; spoil < 2; ++spoil) {
            Hlc b = random_hlc(n + 8, n + spoil);
            // A close above the high, in the middle of rows 1 to n. It breaks the order of the bar
            // without any value being NaN or infinite.
            if (spoil) b.c[1 + n / 2] = b.h[1 + n / 2] + 1.0;
            for (const double nf : {1.0, 14.0}) {
                // The four movement kernels differ in name and output and share the run and the
                // bars, so each is passed in as a callable, and this wrapper does the set-up and
                // the comparison.
                auto dm = [&](const char* what, auto call) {
                    matches_scalar(std::string(what) + " n=" + std::to_string(n), [&](const Kernels& k) {
                        // The first three fields are the bar before the first row, which is bar 0
                        // because the rows start at 1. The averages that follow are made up.
                        DmRun run{b.h[0], b.l[0], b.c[0], 11.0, 9.0, 25.0, 30.0, nf};
                        std::vector<double> out(3 * (n + 8), SENTINEL);
                        const bool ok = call(k, run, out.data());
                        // The state goes into the comparison before the verdict is looked at, so
                        // the sets have to leave the same state even after a refusal. Just the
                        // output rows are dropped then.
                        std::vector<double> v{static_cast<double>(ok), run.sp, run.sm, run.st, run.adx, run.ph, run.pl, run.pc};
                        if (ok) v.insert(v.end(), out.begin(), out.end());
                        return v;
                    });
                };
                dm("adx_rows", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.adx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, o);
                });
                dm("dx_rows", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.dx_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &r, o);
                });
                // One kernel serves both directional lines; the flag selects plus or minus.
                dm("di_rows +", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.di_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, true, &r, o);
                });
                dm("di_rows -", [&](const Kernels& k, DmRun& r, double* o) {
                    return k.di_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, false, &r, o);
                });
            }
            matches_scalar("natr_rows n=" + std::to_string(n), [&](const Kernels& k) {
                // The weights 13 and 1/14 are those of an average over 14 rows, and the last field
                // is the close of bar 0, the one before the first row.
                NatrRun run{2.5, 13.0, 1.0 / 14.0, b.c[0]};
                std::vector<double> out(n + 8, SENTINEL);
                const bool ok = k.natr_rows(b.h.data(), b.l.data(), b.c.data(), 1, 1 + n, &run, out.data());
                std::vector<double> v{static_cast<double>(ok), run.value, run.pc};
                if (ok) v.insert(v.end(), out.begin(), out.end());
                return v;
            });
        }
    }
}

// ----- the exact column roads of DEMA, TEMA, T3, RSI and KAMA -----

TEST(kernels_exact_roads_of_the_chains_rsi_and_kama) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(9), std::size_t(512), std::size_t(1301)}) {
        for (const auto& x : road_columns(n + 70, n + 11)) {
            const double* in = x.data() + 70;  // 70 readable values before the rows
            for (std::size_t p : {1, 5, 14}) {
                const double pf = static_cast<double>(p);
                const double a = 2.0 / (pf + 1.0), d = 1.0 - a;
                // DEMA and TEMA: the fused stages, the tested stage last but
                // one; seeds that are finite, or with a stage not finite
                // from the start.
                for (const auto& seed : {std::array<double, 3>{100.0, 99.0, 98.0},
                                         std::array<double, 3>{100.0, INF, 98.0},
                                         std::array<double, 3>{INF, 99.0, 98.0}}) {
                    auto dema = [&](const Kernels& k) {
                        std::vector<double> out(n, SENTINEL);
                        double st[2] = {seed[0], seed[1]};
                        const std::size_t done = k.dema_judged(in, n, a, d, st, out.data());
                        return answer_of(done, {st[0], st[1]}, out);
                    };
                    auto tema = [&](const Kernels& k) {
                        std::vector<double> out(n, SENTINEL);
                        double st[3] = {seed[0], seed[1], seed[2]};
                        const std::size_t done = k.tema_judged(in, n, a, d, st, out.data());
                        return answer_of(done, {st[0], st[1], st[2]}, out);
                    };
                    struct Chain {
                        std::array<double, 3> e;
                    } two{seed}, three{seed};
                    auto stages = [&](Chain& t, std::size_t i, std::size_t count) {
                        double v = in[i];
                        // The average of one stage is the input of the next within the same row,
                        // so the stages run in order and each uses the value just updated. The
                        // assignment is chained so that v carries it on.
                        for (std::size_t s = 0; s < count; ++s) v = t.e[s] = std::fma(a, v, d * t.e[s]);
                    };
                    std::vector<double> out2(n, SENTINEL), out3(n, SENTINEL);
                    const std::size_t done2 = plain_blocks(
                        n, two,
                        [&](Chain& t, std::size_t i, bool&) {
                            stages(t, i, 2);
                            // Adding the first average to itself is exact short of overflow, so
                            // this rounds once. With averages of 100 and 99 the row is 101.
                            return (t.e[0] + t.e[0]) - t.e[1];
                        },
                        [](const Chain& t) { return fin(t.e[0]); }, out2);
                    const std::size_t done3 = plain_blocks(
                        n, three,
                        [&](Chain& t, std::size_t i, bool&) {
                            stages(t, i, 3);
                            // Both averages are tripled before they are subtracted. Tripling their
                            // difference would be the same on paper and round differently. With
                            // 100, 99 and 98 the row is 300 - 297 + 98 = 101.
                            return (t.e[0] * 3.0 - t.e[1] * 3.0) + t.e[2];
                        },
                        [](const Chain& t) { return fin(t.e[1]); }, out3);
                    const std::string ps = " p=" + std::to_string(p) + " seed " + show(seed[0]) + ", " + show(seed[1]);
                    same_column("dema_judged" + ps, dema(ref()), answer_of(done2, {two.e[0], two.e[1]}, out2));
                    same_column("tema_judged" + ps, tema(ref()),
                                 answer_of(done3, {three.e[0], three.e[1], three.e[2]}, out3));
                    matches_scalar("dema_judged" + ps, dema);
                    matches_scalar("tema_judged" + ps, tema);
                }

                // T3 with the default volume factor's weights.
                const double c[4] = {-0.343, 2.499, -6.069, 4.913};
                auto t3 = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double v[6] = {100.0, 99.5, 99.0, 98.5, 98.0, 97.5};
                    const std::size_t done = k.t3_judged(in, n, a, d, c, v, out.data());
                    return answer_of(done, {v[0], v[1], v[2], v[3], v[4], v[5]}, out);
                };
                {
                    struct Six {
                        double e[6] = {100.0, 99.5, 99.0, 98.5, 98.0, 97.5};
                    } six;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, six,
                        [&](Six& t, std::size_t i, bool&) {
                            double v = in[i];
                            for (double& e : t.e) v = e = std::fma(a, v, d * e);
                            return ((c[1] * t.e[4] + c[0] * t.e[5]) + c[2] * t.e[3]) + c[3] * t.e[2];
                        },
                        [](const Six& t) { return fin(t.e[4]); }, out);
                    const Six& s = six;
                    same_column("t3_judged p=" + std::to_string(p), t3(ref()),
                                 answer_of(done, {s.e[0], s.e[1], s.e[2], s.e[3], s.e[4], s.e[5]}, out));
                }
                matches_scalar("t3_judged p=" + std::to_string(p), t3);

                // RSI: the changes from the column, x[-1] the previous input.
                const double pm1 = static_cast<double>(p - 1), inv = 1.0 / pf;
                auto rsi = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double st[2] = {0.75, 0.5};
                    const std::size_t done = k.rsi_judged(in, n, pm1, inv, st, out.data());
                    return answer_of(done, {st[0], st[1]}, out);
                };
                {
                    struct Avgs {
                        double g = 0.75, l = 0.5;
                    } avgs;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, avgs,
                        [&](Avgs& t, std::size_t i, bool& ok) {
                            // A NaN change fails both comparisons below and would count as neither
                            // gain nor loss, leaving two finite averages. The input is therefore
                            // tested by itself.
                            ok = ok && fin(in[i]);
                            const double ch = in[i] - in[i - 1];
                            // For p = 5 the old average weighs 4 and the sum is scaled by 0.2.
                            // From 0.75 and 0.5, a rise of 1 gives 0.8 and 0.4, and the row is 80
                            // / 1.2, about 66.7. If both averages are zero the answer is 50, the
                            // middle of the scale.
                            t.g = std::fma(t.g, pm1, ch > 0.0 ? ch : 0.0) * inv;
                            t.l = std::fma(t.l, pm1, ch < 0.0 ? -ch : 0.0) * inv;
                            const double total = t.g + t.l;
                            return total == 0.0 ? 50.0 : (t.g * 100.0) / total;
                        },
                        [](const Avgs& t) { return fin(t.g) && fin(t.l); }, out);
                    same_column("rsi_judged p=" + std::to_string(p), rsi(ref()),
                                 answer_of(done, {avgs.g, avgs.l}, out));
                }
                matches_scalar("rsi_judged p=" + std::to_string(p), rsi);

                // KAMA: windows of p + 1 values from the column.
                const double fast_sc = 2.0 / 3.0, slow_sc = 2.0 / 31.0, span = fast_sc - slow_sc;
                auto kama = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double v = 101.0;
                    const std::size_t done = k.kama_judged(in, n, p, span, slow_sc, &v, out.data());
                    return answer_of(done, {v}, out);
                };
                {
                    double v = 101.0;
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t done = plain_blocks(
                        n, v,
                        [&](double& t, std::size_t i, bool&) {
                            const double* r = in + i - p;  // the window, oldest first
                            double vol = -0.0;
                            // The path is the sum of p absolute changes, which takes p + 1 values.
                            // For 1, 2, 3 the path is 2 and the net change 2, so the efficiency is
                            // 1. The order of the additions, oldest first, is fixed because the
                            // sum rounds.
                            for (std::size_t j = 1; j <= p; ++j) vol = vol + std::fabs(r[j] - r[j - 1]);
                            const double er = vol == 0.0 ? 0.0 : std::fabs(r[p] - r[0]) / vol;
                            const double sc = span * er + slow_sc;
                            // The squared weight is applied to the distance and the old value
                            // added in a separate rounding. A body that fused the two would drift
                            // from the reference.
                            return t = (sc * sc) * (in[i] - t) + t;
                        },
                        [](double t) { return fin(t); }, out);
                    same_column("kama_judged p=" + std::to_string(p), kama(ref()), answer_of(done, {v}, out));
                }
                matches_scalar("kama_judged p=" + std::to_string(p), kama);
            }
        }
    }
}

// ---- the stops and levels on the same windows ----

namespace {
const std::size_t LATER_WINDOWS[] = {1u, 2u, 3u, 14u, 22u, 512u, 513u, 700u};
const std::size_t LATER_ROWS[] = {0u, 1u, 7u, 8u, 9u, 600u, 2000u};

// Averages of either sign of zero among small ones (a zero distance keeps the
// extreme's zero), one infinite and one NaN (an average that overflowed).
std::vector<double> averages_of(std::size_t n, std::uint64_t seed) {
    std::vector<double> a = tied_values(n, seed);
    // The entries of 2 become 0.5 with their sign, while 1 and the zeros stay, so the distances
    // are small beside the extremes and some are exactly zero.
    for (double& v : a) v = std::fabs(v) == 2.0 ? 0.25 * v : v;
    // The rows with an infinite or NaN average are still expected to pass: the verdict is about
    // the bars, and the lines simply come out as not finite there.
    if (n > 5) a[5] = INF;
    if (n > 6) a[6] = QNAN;
    return a;
}

// stop_windows as rows of two (columns = false) or as two columns, laid out
// as rows of two for the comparison; then whether every row passed.
std::vector<double> run_stop_windows(const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                                     std::size_t w, const Hlc& b, const std::vector<double>& a, bool columns) {
    const std::size_t n = b.h.size();
    std::vector<double> out(2 * n + 2, SENTINEL), lo(n + 1, SENTINEL), hh(n), ll(n);
    const bool ok = k.stop_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), b.c.data(), a.data(), 1.5, n,
                                   hh.data(), ll.data(), out.data(), columns ? lo.data() : nullptr);
    if (columns)
        for (std::size_t t = n; t-- > 0;) {
            out[2 * t] = out[t];
            out[2 * t + 1] = lo[t];
        }
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}

std::vector<double> run_pair_windows(const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                                     std::size_t w, const Hlc& b, std::size_t width) {
    const std::size_t n = b.h.size();
    // The width names the kernel: 2 for the pair of edges, 9 for the eighths. Neither takes
    // closes.
    std::vector<double> out(width * n + 2, SENTINEL), hh(n), ll(n);
    const bool ok = width == 2 ? k.donchian_stop_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), n,
                                                         hh.data(), ll.data(), out.data())
                               : k.murrey_windows(wh.data(), wl.data(), w, b.h.data(), b.l.data(), n, hh.data(),
                                                  ll.data(), out.data());
    out.push_back(ok ? 1.0 : 0.0);
    return out;
}

// Windows of tied values, and now and then extremes at the ends of the
// doubles' range, so that ranges overflow.
// body(w, n, wh, wl, bars) over every window length and row count.
template <class Body>
void each_wide_window(std::uint64_t seed, Body&& body) {
    for (std::size_t w : LATER_WINDOWS) {
        for (std::size_t n : LATER_ROWS) {
            std::vector<double> wh, wl;
            Hlc b;
            range_windows_of(n, w, w * seed + n, wh, wl, b);
            // Rows 3, 100, 197 and so on get a range of 3.4e308, which overflows to infinity, and
            // long windows keep these extremes in view for many rows after. The close is set to 0
            // so that the bar stays in order.
            for (std::size_t t = 3; t < n; t += 97) {
                wh[t + w - 1] = b.h[t] = 1.7e308;
                wl[t + w - 1] = b.l[t] = -1.7e308;
                b.c[t] = 0.0;
            }
            body(w, n, wh, wl, b);
        }
    }
}
}  // namespace

TEST(kernels_stop_windows) {
    each_wide_window(19, [](std::size_t w, std::size_t n, const std::vector<double>& wh, const std::vector<double>& wl,
                            const Hlc& b) {
        const std::vector<double> a = averages_of(n, n + 3);
        std::vector<double> want;
        for (std::size_t t = 0; t < n; ++t) {
            // One distance serves both lines. With extremes 2 and -2 and an average of 0.5 it is
            // 0.75, which gives 1.25 above and -1.25 below. It is formed once and then subtracted
            // or added, so the multiplication has a rounding of its own.
            const double d = a[t] * 1.5;
            want.push_back(scan_window(wh, t, w, true, true).value - d);
            want.push_back(scan_window(wl, t, w, false, true).value + d);
        }
        want.insert(want.end(), {SENTINEL, SENTINEL, 1.0});
        // Both layouts are run over the same bars. The rows of two are held to the formula; the
        // two columns are compared between the sets.
        for (bool columns : {false, true}) {
            const std::string what = std::string("stop lines") + (columns ? " (columns)" : "") +
                                     " w=" + std::to_string(w) + " n=" + std::to_string(n);
            if (!columns) same_column(what, run_stop_windows(ref(), wh, wl, w, b, a, columns), want);
            matches_scalar(what, [&](const Kernels& k) { return run_stop_windows(k, wh, wl, w, b, a, columns); });
        }
    });
    each_bad_row(6, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl, std::size_t w,
                        const Hlc& b) {
        return run_stop_windows(k, wh, wl, w, b, averages_of(b.h.size(), 1), false).back() == 0.0;
    });
}

TEST(kernels_donchian_stop_and_murrey_windows) {
    each_wide_window(23, [](std::size_t w, std::size_t n, const std::vector<double>& wh, const std::vector<double>& wl,
                            const Hlc& b) {
        std::vector<double> edges, levels;
        for (std::size_t t = 0; t < n; ++t) {
            const double hh = scan_window(wh, t, w, true, true).value;
            const double ll = scan_window(wl, t, w, false, true).value;
            // The lower edge comes first in each pair, the reverse of the order in the stop lines
            // above.
            edges.insert(edges.end(), {ll, hh});
            const double range = hh - ll;
            // Nine levels per row, from the highest down to the lowest. With 2 and -2 they run 2,
            // 1.5, 1 and so on to -2.
            for (int k = 8; k >= 0; --k)
                levels.push_back(std::isfinite(range)
                                     ? k * (range * 0.125) + ll
                                     : (k * ((hh * 0.125 - ll * 0.125) * 0.5) + ll * 0.5) * 2.0);
        }
        for (std::vector<double>* want : {&edges, &levels}) want->insert(want->end(), {SENTINEL, SENTINEL, 1.0});
        const std::string at = " w=" + std::to_string(w) + " n=" + std::to_string(n);
        same_column("stop edges" + at, run_pair_windows(ref(), wh, wl, w, b, 2), edges);
        same_column("eighths" + at, run_pair_windows(ref(), wh, wl, w, b, 9), levels);
        for (std::size_t width : {2u, 9u})
            matches_scalar("width " + std::to_string(width) + at,
                           [&](const Kernels& k) { return run_pair_windows(k, wh, wl, w, b, width); });
    });
    for (std::size_t width : {2u, 9u})
        each_bad_row(3, [&](const Kernels& k, const std::vector<double>& wh, const std::vector<double>& wl,
                            std::size_t w, const Hlc& b) { return run_pair_windows(k, wh, wl, w, b, width).back() == 0.0; });
}

namespace {
std::vector<double> run_value_windows(const Kernels& k, const std::vector<double>& x, std::size_t w, std::size_t n,
                                      bool scaled) {
    std::vector<double> out(n + 2, SENTINEL), hh(n), ll(n);
    (scaled ? k.min_max_windows : k.midpoint_windows)(x.data(), w, n, hh.data(), ll.data(), out.data());
    return out;
}
}  // namespace

TEST(kernels_midpoint_and_min_max_windows) {
    for (std::size_t w : LATER_WINDOWS) {
        for (std::size_t n : LATER_ROWS) {
            std::vector<double> x = tied_values(n + w - 1, w * 29 + n);
            // The places step by 89 from 2, so they are even and odd in turn and the signs
            // alternate: row 2 is -1.7e308 and row 91 is 1.7e308. A window of 512 holds both and
            // its range overflows, while windows of 1 to 22 hold at most one of them.
            for (std::size_t t = 2; t < x.size(); t += 89) x[t] = t % 2 ? 1.7e308 : -1.7e308;
            std::vector<double> mids, scaled;
            for (std::size_t t = 0; t < n; ++t) {
                const double hh = scan_window(x, t, w, true, false).value;
                const double ll = scan_window(x, t, w, false, false).value;
                const double half = 8.988465674311579e307, v = x[t + w - 1], range = hh - ll;
                mids.push_back(std::fabs(hh) <= half && std::fabs(ll) <= half ? (hh + ll) * 0.5 : hh * 0.5 + ll * 0.5);
                // Without a positive range the row answers 0.5. From -2 to 2 a value of 1 gives
                // 0.75. If the range overflows, each term is halved before the subtraction: a
                // value of 0 between 1.7e308 and its negative gives 8.5e307 / 1.7e308 = 0.5.
                scaled.push_back(!(range > 0.0)       ? 0.5
                                 : std::isfinite(range) ? (v - ll) / range
                                                        : (v * 0.5 - ll * 0.5) / (hh * 0.5 - ll * 0.5));
            }
            for (std::vector<double>* want : {&mids, &scaled}) want->insert(want->end(), {SENTINEL, SENTINEL});
            const std::string at = " w=" + std::to_string(w) + " n=" + std::to_string(n);
            same_column("midpoints" + at, run_value_windows(ref(), x, w, n, false), mids);
            // For a window of one value the scaled rows are left to the comparison between the
            // sets below.
            if (w > 1) same_column("scaled" + at, run_value_windows(ref(), x, w, n, true), scaled);
            for (bool s : {false, true})
                matches_scalar((s ? "scaled" : "midpoints") + at,
                               [&](const Kernels& k) { return run_value_windows(k, x, w, n, s); });
        }
    }
}

TEST(kernels_judged_fast_bodies_of_dema_tema_and_rsi) {
    using brenzo::testing::ref_ema_taps;
    for (std::size_t p : {1, 3, 14, 40}) {
        const double pf = static_cast<double>(p);
        const double a = 2.0 / (pf + 1.0), d = 1.0 - a;
        // The Wilder average written as an exponential one: the old value weighs (p - 1) / p and
        // the new one 1 / p. The name k is taken by that weight here, which is why the lambdas
        // call their set kk.
        const double r = static_cast<double>(p - 1) * (1.0 / pf), k = 1.0 / pf;
        // Rows begin at 2 * p, and RSI needs the value of the row before to form its first change.
        const std::size_t start = 2 * p;  // at least 2, as RSI's
        for (std::size_t n : {start, start + 5, start + 8, start + 17, start + 600, start + 3000}) {
            const auto x = walk(n, n * 5 + p);
            auto dema = [&](const Kernels& kk, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                double e1 = 100.0, e2 = 99.0;
                const bool ok = kk.dema_bounded(col.data(), start, n, a, d, 1e100, &e1, &e2, out.data());
                out.insert(out.end(), {e1, e2, ok ? 1.0 : 0.0});
                return out;
            };
            auto tema = [&](const Kernels& kk, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                double e1 = 100.0, e2 = 99.0, e3 = 98.0;
                const bool ok = kk.tema_bounded(col.data(), start, n, a, d, 1e100, &e1, &e2, &e3, out.data());
                out.insert(out.end(), {e1, e2, e3, ok ? 1.0 : 0.0});
                return out;
            };
            auto rsi = [&](const Kernels& kk, const std::vector<double>& col) {
                std::vector<double> out(n + 4, SENTINEL);
                double g = 0.75, l = 0.5;
                const bool ok = kk.rsi_bounded(col.data(), start, n, r, k, 1e100, &g, &l, out.data());
                out.insert(out.end(), {g, l, ok ? 1.0 : 0.0});
                return out;
            };
            {
                // Each stage the judged EMA body's recursion over the stage before.
                std::vector<double> s1(n + 4, SENTINEL), s2(n + 4, SENTINEL), s3(n + 4, SENTINEL);
                // The chain feeds each reference column into the next from the same first row,
                // with the seeds the kernels are given. The kernel does the stages row by row in
                // one loop, and the results must still be those of three separate passes.
                const double e1 = ref_ema_taps(x.data(), start, n, a, d, 100.0, s1.data());
                const double e2 = ref_ema_taps(s1.data(), start, n, a, d, 99.0, s2.data());
                const double e3 = ref_ema_taps(s2.data(), start, n, a, d, 98.0, s3.data());
                std::vector<double> w2(n + 4, SENTINEL), w3(n + 4, SENTINEL);
                for (std::size_t i = start; i < n; ++i) {
                    w2[i] = (s1[i] + s1[i]) - s2[i];
                    w3[i] = (s1[i] * 3.0 - s2[i] * 3.0) + s3[i];
                }
                w2.insert(w2.end(), {e1, e2, 1.0});
                w3.insert(w3.end(), {e1, e2, e3, 1.0});
                same_column("dema_bounded n=" + std::to_string(n), dema(ref(), x), w2);
                same_column("tema_bounded n=" + std::to_string(n), tema(ref(), x), w3);
                // RSI: the gains and losses of the changes, each recursion alone.
                std::vector<double> gain(n, 0.0), loss(n, 0.0), G(n + 4, SENTINEL), L(n + 4, SENTINEL);
                for (std::size_t i = 1; i < n; ++i) {
                    const double c = x[i] - x[i - 1];
                    gain[i] = c > 0.0 ? c : 0.0;
                    loss[i] = c < 0.0 ? -c : 0.0;
                }
                // The reference takes the weight of the new value first and that of the old one
                // second, so k comes before r. The kernel's own argument list has them the other
                // way round.
                const double g = ref_ema_taps(gain.data(), start, n, k, r, 0.75, G.data());
                const double l = ref_ema_taps(loss.data(), start, n, k, r, 0.5, L.data());
                std::vector<double> want(n + 4, SENTINEL);
                for (std::size_t i = start; i < n; ++i) {
                    const double t = G[i] + L[i];
                    want[i] = t == 0.0 ? 50.0 : (G[i] * 100.0) / t;
                }
                want.insert(want.end(), {g, l, 1.0});
                same_column("rsi_bounded n=" + std::to_string(n), rsi(ref(), x), want);
            }
            // Near the exact Wilder averages of the streaming step (the
            // same seed at row start - 1): within the fast road's budget.
            {
                const auto got = rsi(ref(), x);
                double g = 0.75, l = 0.5;
                for (std::size_t i = start; i < n; ++i) {
                    const double c = x[i] - x[i - 1];
                    // This form scales once at the end, where the fast body multiplies by two
                    // rounded weights, so the two cannot agree bit for bit. The limit of 1e-11 is
                    // absolute, on a scale from 0 to 100.
                    g = std::fma(g, static_cast<double>(p - 1), c > 0.0 ? c : 0.0) * k;
                    l = std::fma(l, static_cast<double>(p - 1), c < 0.0 ? -c : 0.0) * k;
                    const double t = g + l;
                    CHECK(std::fabs(got[i] - (t == 0.0 ? 50.0 : (g * 100.0) / t)) <= 1e-11);
                }
            }
            const auto e = with_edges(n, n * 11 + p);
            for (const auto* col : {&x, &e}) {
                matches_scalar("dema_bounded", [&](const Kernels& kk) { return dema(kk, *col); });
                matches_scalar("tema_bounded", [&](const Kernels& kk) { return tema(kk, *col); });
                matches_scalar("rsi_bounded", [&](const Kernels& kk) { return rsi(kk, *col); });
            }
            // The seed, the head, a block edge, the tail.
            const auto at = with_block_edges({0, start - 1, start, start + 3, start + 9, n - 1, n / 2}, start, n);
            const std::string shape = " n=" + std::to_string(n) + " p=" + std::to_string(p);
            using Col = std::vector<double>;
            finds_each_hazard("dema_bounded" + shape, x, at,
                              [&](const Kernels& kk, const Col& y) { return dema(kk, y).back() == 1.0; });
            finds_each_hazard("tema_bounded" + shape, x, at,
                              [&](const Kernels& kk, const Col& y) { return tema(kk, y).back() == 1.0; });
            finds_each_hazard("rsi_bounded" + shape, x, at,
                              [&](const Kernels& kk, const Col& y) { return rsi(kk, y).back() == 1.0; });
        }
    }
}

// ----- the exact roads of the fast/slow average oscillators, and MACD's
// judged look-ahead -----

TEST(kernels_ema_pair_exact_is_the_plain_step) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(512), std::size_t(1301)}) {
        for (const auto& x : road_columns(n, n + 5)) {
            for (const double fp : {1.0, 3.0, 12.0}) {
                // The slow average has the period 2 * fp + 1 and the signal fp + 1. For fp = 12
                // the weights are 2/13, 2/26 and 2/14, each followed below by its complement to 1.
                const double af = 2.0 / (fp + 1.0), as = 2.0 / (2.0 * fp + 2.0), ag = 2.0 / (fp + 2.0);
                const double c[6] = {af, 1.0 - af, as, 1.0 - as, ag, 1.0 - ag};
                for (int form = 0; form < 5; ++form) {
                    // Form 2 writes line, signal and their difference per row, the other forms one
                    // value. From the reference: 0 is the difference of the averages, 1 the same
                    // in percent of the slow one, 3 and 4 those two less their signal.
                    const std::size_t width = form == 2 ? 3 : 1;
                    auto run = [&](const Kernels& k) {
                        std::vector<double> out(width * n, SENTINEL);
                        double st[4] = {100.5, 99.0, 0.25, 7.0};
                        const std::size_t done = k.ema_pair_exact(form, x.data(), n, c, st, out.data());
                        std::vector<double> rows(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(width * done));
                        return answer_of(done, {st[0], st[1], st[2], st[3]}, rows);
                    };
                    struct Lines {
                        double f = 100.5, s = 99.0, g = 0.25, line = 7.0;
                    } st;
                    const bool percent = form == 1 || form == 4, signal = form >= 2;
                    std::vector<double> rows(n * 3, SENTINEL), unused(n);
                    const std::size_t done = plain_blocks(
                        n, st,
                        [&](Lines& t, std::size_t i, bool&) {
                            t.f = std::fma(c[0], x[i], c[1] * t.f);
                            t.s = std::fma(c[2], x[i], c[3] * t.s);
                            // A slow average of zero answers 0 in the percent forms. The line is
                            // part of the state, so the last one has to be handed back along with
                            // the averages.
                            t.line = !percent ? t.f - t.s : t.s == 0.0 ? 0.0 : ((t.f - t.s) * 100.0) / t.s;
                            if (signal) t.g = std::fma(c[4], t.line, c[5] * t.g);
                            // The reference keeps three values for each row in a buffer of its
                            // own, whatever the form, and picks out what the form answers
                            // afterwards. The value returned to plain_blocks is a dummy that lands
                            // in `unused`.
                            rows[3 * i] = t.line;
                            rows[3 * i + 1] = t.g;
                            rows[3 * i + 2] = t.line - t.g;
                            return 0.0;
                        },
                        [&](const Lines& t) { return fin(t.f) && fin(t.s) && (!signal || fin(t.g)); }, unused);
                    std::vector<double> want;
                    for (std::size_t i = 0; i < done; ++i) {
                        if (form == 2) want.insert(want.end(), {rows[3 * i], rows[3 * i + 1], rows[3 * i + 2]});
                        else want.push_back(signal ? rows[3 * i + 2] : rows[3 * i]);
                    }
                    const std::string what = "ema_pair_exact form " + std::to_string(form) + " n=" + std::to_string(n);
                    same_column(what, run(ref()), answer_of(done, {st.f, st.s, st.g, st.line}, want));
                    matches_scalar(what, run);
                }
            }
        }
    }
}

namespace {

// MACD's rows over a whole column from a fresh state, as the streaming step
// forms them: each average seeded by the mean of its first values summed
// left to right from -0.0, then fma(a, x, (1 - a) * average); the signal
// seeded by the mean of the first g lines; NaN rows before s + g - 2. The
// last fast, slow and signal values follow the rows.
std::vector<double> plain_macd(const std::vector<double>& x, std::size_t f, std::size_t s, std::size_t g,
                               const double* c) {
    // For periods 12, 26 and 9 this is 34, so row 33 is the first with a signal. The periods must
    // satisfy f <= s: the line is read from row s - 1 on, and the fast average has to be past its
    // own seeding by then.
    const std::size_t n = x.size(), w = s + g - 1;
    std::vector<double> rows(3 * n, QNAN);
    double fast = -0.0, slow = -0.0, signal = -0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // An average goes through three stages by row number: summing, the division on row f - 1
        // and the recursion after it. The tests do not overlap except on row f - 1, which adds its
        // value and then divides. For a period of 1 that happens on row 0.
        if (i < f) fast = fast + x[i];
        if (i + 1 == f) fast = fast / static_cast<double>(f);
        if (i >= f) fast = std::fma(c[0], x[i], c[1] * fast);
        if (i < s) slow = slow + x[i];
        if (i + 1 == s) slow = slow / static_cast<double>(s);
        if (i >= s) slow = std::fma(c[2], x[i], c[3] * slow);
        if (i + 1 < s) continue;
        const double line = fast - slow;
        // Exactly one of these three lines applies to a row. With a signal period of 1 there is no
        // summing stage, and the first line is its own seed.
        if (i + 1 < w) signal = signal + line;
        if (i + 1 == w) signal = (signal + line) / static_cast<double>(g);
        if (i + 1 > w) signal = std::fma(c[4], line, c[5] * signal);
        if (i + 1 >= w) {
            rows[3 * i] = line;
            rows[3 * i + 1] = signal;
            rows[3 * i + 2] = line - signal;
        }
    }
    rows.insert(rows.end(), {fast, slow, signal});
    return rows;
}

}  // namespace

TEST(kernels_macd_lookahead_bounded) {
    struct Periods {
        std::size_t f, s, g;
    };
    // The sets of periods include the shortest possible chain, a signal of length 1, and a signal
    // of 600, where the seeding alone is longer than a block of 512 rows.
    for (const Periods& p : {Periods{12, 26, 9}, Periods{1, 2, 1}, Periods{3, 5, 1}, Periods{5, 40, 17},
                             Periods{2, 3, 600}}) {
        const double af = 2.0 / (p.f + 1.0), as = 2.0 / (p.s + 1.0), ag = 2.0 / (p.g + 1.0);
        const double c[6] = {af, 1.0 - af, as, 1.0 - as, ag, 1.0 - ag};
        const std::size_t w = p.s + p.g - 1;
        for (std::size_t n : {w, w + 15, w + 16, w + 23, w + 24, w + 531, std::size_t(3000)}) {
            const auto x = walk(n, 3 * n + p.s);
            auto run = [&](const Kernels& k, const std::vector<double>& col) {
                std::vector<double> out(3 * n, SENTINEL), end(3);
                const bool ok = k.macd_lookahead_bounded(col.data(), n, p.f, p.s, p.g, c, 1e100, out.data(),
                                                         end.data());
                out.insert(out.end(), end.begin(), end.end());
                out.push_back(ok ? 1.0 : 0.0);
                return out;
            };
            const std::string what = "macd_lookahead_bounded n=" + std::to_string(n) + " s=" + std::to_string(p.s);
            const auto e = with_edges(n, 17 + n);
            for (const auto* col : {&x, &e}) matches_scalar(what, [&](const Kernels& k) { return run(k, *col); });
            // Near the step's rows, the warm-up rows bit for bit; the last
            // averages likewise near.
            const auto exact = plain_macd(x, p.f, p.s, p.g, c);
            const auto got = run(ref(), x);
            CHECK(got.back() == 1.0);
            for (std::size_t i = 0; i < exact.size(); ++i) {
                // The index counts values, three to a row, so the exact part covers rows 0 to w -
                // 1: the NaN rows and the first full one. After the rows come the three last
                // averages, which fall under the tolerance. same_value is used because NaN would
                // not compare equal to itself.
                if (i < 3 * w) CHECK(same_value(got[i], exact[i]));
                else CHECK(std::fabs(got[i] - exact[i]) <= 1e-12 * std::fmax(1.0, std::fabs(exact[i])));
            }
            const auto at = with_block_edges({0, w - 1, w, w + 15, w + 16, w + 17, n / 2, n - 1}, w + 16, n);
            finds_each_hazard(what, x, at,
                              [&](const Kernels& k, const std::vector<double>& y) { return run(k, y).back() == 1.0; });
        }
    }
}

// ----- the column roads of BalanceOfPower, UltimateOscillator and MACDEXT -----

namespace {

// Bars with an open (the previous close) and a flat stretch.
struct Bars4 {
    std::vector<double> o, h, l, c;
};
Bars4 bars4(std::size_t n, std::uint64_t seed) {
    const Hlc b = random_hlc(n, seed);
    Bars4 r{std::vector<double>(n), b.h, b.l, b.c};
    for (std::size_t i = 0; i < n; ++i) {
        // The open is the close before it, which can lie outside the bar drawn for this row, so
        // the high and low are widened to include it. Without that, clean bars would break the
        // rule that the open lies within the bar.
        r.o[i] = i ? b.c[i - 1] : b.c[0];
        r.h[i] = std::fmax(r.h[i], r.o[i]);
        r.l[i] = std::fmin(r.l[i], r.o[i]);
    }
    // Twenty bars with no range at all test the rows where the division by the range has to be
    // skipped.
    for (std::size_t i = n / 3; i < n / 3 + 20 && i < n; ++i) r.o[i] = r.h[i] = r.l[i] = r.c[i] = 3.0;
    return r;
}

bool plain_bar_ok(double o, double h, double l, double c, bool with_open) {
    const bool fin = std::isfinite(h) && std::isfinite(l) && std::isfinite(c) && (!with_open || std::isfinite(o));
    // Finiteness is tested besides the order, because an infinite high with an infinite close
    // would be in order. Without an open the first argument is ignored, so callers may pass
    // whatever they have.
    return fin && l <= c && c <= h && (!with_open || (l <= o && o <= h));
}

}  // namespace

TEST(kernels_balance_of_power_rows) {
    for (std::size_t n : {std::size_t(0), std::size_t(3), std::size_t(513), std::size_t(1300)}) {
        const Bars4 clean = bars4(n, n + 1);
        std::vector<std::size_t> at = {0, 1, 4, 511, 512, 515, 1024, n - 1};
        for (std::size_t pos : at) {
            // Field -1 leaves the bars clean. The other four break a different rule each: an
            // infinite open, a high below the low, a NaN low and a close above the high.
            for (int field = -1; field < 4; ++field) {
                Bars4 b = clean;
                // For n = 0 the last position wraps to a huge number; this condition drops it
                // together with the positions a short column does not have.
                if (field >= 0 && pos < n) {
                    std::vector<double>* f[] = {&b.o, &b.h, &b.l, &b.c};
                    (*f[field])[pos] = field == 1 ? b.l[pos] - 1.0 : field == 2 ? QNAN : field == 0 ? INF : b.h[pos] + 1.0;
                }
                auto run = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    const std::size_t good = k.balance_of_power_rows(b.o.data(), b.h.data(), b.l.data(), b.c.data(), n,
                                                                     out.data());
                    // The answer is the number of good rows before the first bad one, to the row
                    // and not to the block: a bad bar at 512 gives 512, one at 515 gives 515.
                    // Whatever was written beyond that is cut off before the comparison.
                    out.resize(good);
                    out.insert(out.begin(), static_cast<double>(good));
                    return out;
                };
                std::vector<double> want = {0.0};
                std::size_t i = 0;
                for (; i < n && plain_bar_ok(b.o[i], b.h[i], b.l[i], b.c[i], true); ++i) {
                    const double r = b.h[i] - b.l[i];
                    // The row is the close's gain on the open as a share of the range, and 0 for a
                    // bar without range.
                    want.push_back(r == 0.0 ? 0.0 : (b.c[i] - b.o[i]) / r);
                }
                want[0] = static_cast<double>(i);
                const std::string what = "balance_of_power_rows n=" + std::to_string(n) + " at " + std::to_string(pos);
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}

TEST(kernels_ultimate_oscillator_rows) {
    struct Windows {
        std::size_t s, m, l;
    };
    for (const Windows& w : {Windows{7, 14, 28}, Windows{28, 1, 7}, Windows{1, 1, 1}, Windows{3, 2048, 5}}) {
        const std::size_t mx = std::max({w.s, w.m, w.l});
        for (std::size_t n : {std::size_t(0), std::size_t(5), std::size_t(600), std::size_t(5000)}) {
            // A row needs the pair that leaves the longest window, and that pair needs the close
            // before it, so mx + 1 bars stand in front of row 0.
            Bars4 b = bars4(mx + 1 + n, n + mx);
            for (std::size_t pos : {std::size_t(0), std::size_t(17), n / 2, n - 1, std::size_t(4095)}) {
                Bars4 y = b;
                // Position 17 is the clean run: it is exempt from spoiling. At the other places an
                // odd position gets a NaN close and an even one a close above its high, so both
                // the finiteness and the order are tested.
                if (pos < n && pos != 17) y.c[mx + 1 + pos] = pos % 2 ? QNAN : y.h[mx + 1 + pos] + 1.0;
                const double* h = y.h.data() + mx + 1;
                const double* l = y.l.data() + mx + 1;
                const double* c = y.c.data() + mx + 1;
                const std::size_t windows[3] = {w.s, w.m, w.l};
                auto run = [&](const Kernels& k) {
                    std::vector<double> out(n, SENTINEL);
                    double sums[6] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
                    const std::size_t good = k.ultimate_oscillator_rows(h, l, c, n, windows, sums, out.data());
                    out.resize(good);
                    out.insert(out.begin(), sums, sums + 6);
                    out.insert(out.begin(), static_cast<double>(good));
                    return out;
                };
                // The plain rows: pairs against the previous close, the sums
                // (s + new) - leaving, the ratios and the division by 7.
                auto pair = [&](std::ptrdiff_t i) {
                    const double p = c[i - 1];
                    // The previous close widens the bar at either end. The first value is the
                    // close's height above the true low and the second the true range, and the
                    // sums keep such a pair for each of the three windows.
                    const double lo = l[i] < p ? l[i] : p, hi = h[i] > p ? h[i] : p;
                    return std::pair{c[i] - lo, hi - lo};
                };
                double s[6] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5};
                std::vector<double> vals;
                std::size_t i = 0;
                for (; i < n && plain_bar_ok(c[i], h[i], l[i], c[i], false); ++i) {
                    const auto [bp, tr] = pair(static_cast<std::ptrdiff_t>(i));
                    const std::size_t ws[3] = {w.s, w.m, w.l};
                    for (int k = 0; k < 3; ++k) {
                        const auto [ob, ot] = pair(static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(ws[k]));
                        // The new value is added before the leaving one is subtracted, the
                        // opposite of the moving average's step. The starting sums are made up, so
                        // the rows are not the oscillator of these bars, just the step carried on
                        // from a given state.
                        s[2 * k] = (s[2 * k] + bp) - ob;
                        s[2 * k + 1] = (s[2 * k + 1] + tr) - ot;
                    }
                    // The ratios weigh 4, 2 and 1, which is where the 7 comes from. A window
                    // without range counts as one half, hence 2, 1 and 0.5; if that holds for all
                    // three the row is 350 / 7 = 50.
                    const double a = s[1] == 0.0 ? 2.0 : (s[0] / s[1]) * 4.0;
                    const double m = s[3] == 0.0 ? 1.0 : (s[2] / s[3]) * 2.0;
                    const double lv = s[5] == 0.0 ? 0.5 : s[4] / s[5];
                    vals.push_back((((m + a) + lv) * 100.0) / 7.0);
                }
                std::vector<double> want = {static_cast<double>(i)};
                want.insert(want.end(), s, s + 6);
                want.insert(want.end(), vals.begin(), vals.end());
                const std::string what = "ultimate_oscillator_rows w=" + std::to_string(mx) + " n=" + std::to_string(n) +
                                         " bad at " + std::to_string(pos);
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}

TEST(kernels_macdext_rows) {
    for (std::size_t n : {std::size_t(0), std::size_t(7), std::size_t(16), std::size_t(23), std::size_t(1000)}) {
        // The rows from a line and a signal with holes.
        auto line = walk(n, n + 2), g = walk(n, n + 3);
        // Rows 0, 5, 10 and so on have no signal. Such a row must come out as three NaNs even
        // though its line is known, and the flag tells whether at least one row had a signal. For
        // no rows it is false.
        for (std::size_t i = 0; i < n; i += 5) g[i] = QNAN;
        auto rows = [&](const Kernels& k) {
            std::vector<double> out(3 * n, SENTINEL);
            const bool any = k.macd_line_rows(line.data(), g.data(), n, out.data());
            out.push_back(any ? 1.0 : 0.0);
            return out;
        };
        std::vector<double> want;
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            const bool has = !std::isnan(g[i]);
            any = any || has;
            if (has) want.insert(want.end(), {line[i], g[i], line[i] - g[i]});
            else want.insert(want.end(), {QNAN, QNAN, QNAN});
        }
        want.push_back(any ? 1.0 : 0.0);
        same_column("macd_line_rows n=" + std::to_string(n), rows(ref()), want);
        matches_scalar("macd_line_rows n=" + std::to_string(n), rows);

        // The simple means, with and without the signal's ring, through
        // several re-sums of each.
        const std::size_t periods[][3] = {{12, 26, 9}, {1, 2, 1}, {3, 5, 40}};
        for (const std::size_t* p : periods) {
            const std::size_t pf = p[0], ps = p[1], pg = p[2];
            // The column starts ps values early so that the slow mean can look back; the fast
            // period must not be longer than the slow one for the same room to do.
            const auto x = walk(n + ps, n + pf);
            const double* in = x.data() + ps;
            // The counters start part way through their cycles of 16 periods, at different points,
            // so the three re-sums do not fall on one row. For a fast period of 1 the count starts
            // at 5 and the first re-sum is at row 10.
            const std::size_t start_since[3] = {5 % (16 * pf), 7 % (16 * ps), 3 % (16 * pg)};
            for (bool signal : {false, true}) {
                auto run = [&](const Kernels& k) {
                    std::vector<double> ring(pg);
                    for (std::size_t j = 0; j < pg; ++j) ring[j] = 0.01 * static_cast<double>(j);
                    std::size_t head = pg / 2;
                    double sums[3] = {11.0, 27.0, 0.5};
                    std::size_t since[3] = {start_since[0], start_since[1], start_since[2]};
                    std::vector<double> out(signal ? 3 * n : n, SENTINEL);
                    // Without a signal the ring and the head are passed as null. The local ring,
                    // head and third sum are still appended to the answer, and so is the third
                    // counter, so a set that changed the sum or the counter would be found out.
                    k.macdext_means(in, n, p, sums, since, signal ? ring.data() : nullptr, signal ? &head : nullptr,
                                    out.data());
                    out.insert(out.end(), sums, sums + 3);
                    for (std::size_t c : since) out.push_back(static_cast<double>(c));
                    out.insert(out.end(), ring.begin(), ring.end());
                    out.push_back(static_cast<double>(head));
                    return out;
                };
                // The plain steps of the three running means.
                std::vector<double> ring(pg);
                for (std::size_t j = 0; j < pg; ++j) ring[j] = 0.01 * static_cast<double>(j);
                std::size_t head = pg / 2;
                double sf = 11.0, ss = 27.0, sg = 0.5;
                std::size_t cf = start_since[0], cs = start_since[1], cg = start_since[2];
                std::vector<double> want;
                for (std::size_t i = 0; i < n; ++i) {
                    auto resum = [&](std::size_t q) {
                        // The sum starts from -0.0 because adding to it returns the other operand
                        // unchanged, even a -0.0. Starting from +0.0 would turn a window of
                        // negative zeros into a positive one.
                        double r = -0.0;
                        for (std::size_t k = 0; k < q; ++k) r = r + in[i + 1 - q + k];
                        return r;
                    };
                    sf = in[i] + (sf - in[i - pf]);
                    // The running step is done first and then replaced by a fresh sum when the
                    // counter completes 16 periods, which ends the rounding error gathered so far.
                    // The counter returns to 0, so the next fresh sum is 16 periods later.
                    if (++cf == 16 * pf) sf = resum(pf), cf = 0;
                    ss = in[i] + (ss - in[i - ps]);
                    if (++cs == 16 * ps) ss = resum(ps), cs = 0;
                    const double m = sf / static_cast<double>(pf) - ss / static_cast<double>(ps);
                    if (!signal) {
                        want.push_back(m);
                        continue;
                    }
                    // The head marks the oldest entry, so its value is read before the new mean
                    // goes into the same slot. With nine slots and the head at 4, slot 4 is
                    // replaced and the head moves to 5, which then holds the oldest.
                    const double old = ring[head];
                    ring[head] = m;
                    head = (head + 1) % pg;
                    sg = m + (sg - old);
                    if (++cg == 16 * pg) {
                        double r = -0.0;
                        // The head has already moved on, so counting from it visits the ring from
                        // the oldest entry to the one just written. In the example above the order
                        // is 5, 6, 7, 8, 0 and so on to 4, which fixes how the sum rounds.
                        for (std::size_t k = 0; k < pg; ++k) r = r + ring[(head + k) % pg];
                        sg = r;
                        cg = 0;
                    }
                    const double v = sg / static_cast<double>(pg);
                    want.insert(want.end(), {m, v, m - v});
                }
                // The order of this tail has to follow the one in run(): sums, counters, ring,
                // head. Without a signal the last sum, its counter and the ring are expected just
                // as they were set up.
                want.insert(want.end(), {sf, ss, sg, static_cast<double>(cf), static_cast<double>(cs),
                                         static_cast<double>(cg)});
                want.insert(want.end(), ring.begin(), ring.end());
                want.push_back(static_cast<double>(head));
                const std::string what = "macdext_means n=" + std::to_string(n) + " pf=" + std::to_string(pf) +
                                         (signal ? " with the signal" : "");
                same_column(what, run(ref()), want);
                matches_scalar(what, run);
            }
        }
    }
}
