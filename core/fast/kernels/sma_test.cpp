// The simple moving average kernel, on every set.
#include <tuple>

#include "kernel_inputs.hpp"

// ----- simple moving average -----

namespace {
struct SmaShape {
    std::size_t n, p;
};
const SmaShape SMA_SHAPES[] = {
    {1, 1},     {40, 1},    {9, 9},     {10, 9},    {200, 3},   {1000, 4}, {1000, 7}, {1000, 8},
    {1000, 12}, {2000, 13}, {5000, 64}, {300, 300}, {301, 300}, {9999, 5}, {777, 19}, {4805, 300},
};

// The body's output in a buffer framed by sentinels.
std::vector<double> run_sma(const Kernels& k, const std::vector<double>& x, std::size_t p) {
    std::vector<double> out(x.size() + 4, SENTINEL);
    k.sma(x.data(), x.size(), p, out.data());
    return out;
}
}  // namespace

TEST(kernels_sma) {
    for (const SmaShape& s : SMA_SHAPES) {
        const auto x = random_values(s.n, 11 + s.n * 31 + s.p);
        const auto got = run_sma(ref(), x, s.p);
        std::vector<double> want(s.n + 4, SENTINEL);
        brenzo::testing::ref_sma_laps(x.data(), s.n, s.p, want.data());
        same_column("sma n=" + std::to_string(s.n) + " p=" + std::to_string(s.p), got, want);
        const auto y = with_edges(s.n, 7 + s.n * 13 + s.p);
        matches_scalar("sma", [&](const Kernels& k) { return run_sma(k, y, s.p); });
    }
}

// ----- the exact running mean over a column -----

namespace {
// Columns of every kind the mean meets, PRE readable rows before row 0: a
// walk, prices on a cent grid with ties, a halt at 92.12 after motion, a
// constant 0.1, two prices a tick apart, a coin at 2.5e-5, values of both
// signs, a descent towards zero, a spike of 1e12 leaving a walk, and a NaN.
constexpr std::size_t PRE = 320;
struct MeanColumn {
    const char* name;
    std::vector<double> x;
    bool clean;  // no spike leaves, no NaN enters: every row can go the kernel's way
};
// The walk w with rows [from, from + m) (those of them it has) replaced by
// 1e6 every seventh row and values near 1 between: a window of seven or
// more holds one of the 1e6 after any leaves, so no spike leaves it, while
// its values span too wide a range for the kernel's blocks to go without
// the spike test.
std::vector<double> jumps(std::vector<double> w, std::size_t from, std::size_t m) {
    for (std::size_t i = from; i < from + m && i < w.size(); ++i)
        w[i] = (i - from) % 7 == 0 ? 1e6 : 1.0 + 0.01 * static_cast<double>(i % 5);
    return w;
}

std::vector<MeanColumn> mean_columns(std::size_t n) {
    const std::size_t len = PRE + n;
    auto w = walk(len, 17 + n);
    std::vector<MeanColumn> c;
    c.push_back({"walk", w, true});
    auto cents = w;
    for (double& v : cents) v = std::round(v * 4.0) / 100.0 + 50.0;
    c.push_back({"cents", cents, true});
    auto halt = w;
    for (std::size_t i = len / 2; i < len; ++i) halt[i] = 92.12;
    c.push_back({"halt", halt, true});
    c.push_back({"constant", std::vector<double>(len, 0.1), true});
    std::vector<double> tick(len);
    for (std::size_t i = 0; i < len; ++i) tick[i] = (i / 3) % 2 ? 100.01 : 100.0;
    c.push_back({"tick", tick, true});
    auto coin = w;
    for (double& v : coin) v *= 2.5e-7;
    c.push_back({"coin", coin, true});
    c.push_back({"mixed", random_values(len, 5 + n), false});
    std::vector<double> descent(len);
    for (std::size_t i = 0; i < len; ++i) descent[i] = std::ldexp(1.0 + 0.001 * static_cast<double>(i % 7), -static_cast<int>(i / 40));
    c.push_back({"descent", descent, true});
    auto spike = w, nan = w;
    if (n > 0) {
        spike[PRE + n / 3] = 1e12;
        nan[PRE + (2 * n) / 3] = QNAN;
    }
    c.push_back({"spike", spike, n == 0});
    c.push_back({"nan", nan, n == 0});
    c.push_back({"jumps", jumps(w, len / 3, 2100), false});
    return c;
}

// The run of equal values ending at x[-1], counted over the readable rows.
std::size_t run_before(const double* x) {
    std::size_t r = 1;
    while (r < PRE && x[-static_cast<std::ptrdiff_t>(r) - 1] == x[-1]) ++r;
    return r;
}

// A mean's state after its rows as doubles (the last value and its run
// only where the level rule counts them).
std::vector<double> state_of(double sum, std::size_t since, bool level, double last, std::size_t run) {
    std::vector<double> v{sum, static_cast<double>(since)};
    if (level) v.insert(v.end(), {last, static_cast<double>(run)});
    return v;
}

// The rows done, then the state, then the outputs done.
std::vector<double> rows_answer(std::size_t done, const std::vector<double>& state, const std::vector<double>& out) {
    std::vector<double> v{static_cast<double>(done)};
    v.insert(v.end(), state.begin(), state.end());
    v.insert(v.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(done));
    return v;
}

// The kernel's rows from a state whose re-sum falls `due` rows in (its sum
// the window's times `share`, off by `off`), in one call or two split at
// `cut`:
// the rows done, the state after and the outputs done.
std::vector<double> mean_rows_of(const Kernels& k, const double* in, std::size_t n, std::size_t p, std::size_t lap,
                                 bool level, std::size_t due, double share, double off, std::size_t cut) {
    double w = -0.0;
    for (std::size_t j = p; j > 0; --j) w = w + in[-static_cast<std::ptrdiff_t>(j)];
    MeanRows st{w * share + off, INFINITY, in[-1], lap - 1 - due % lap, run_before(in), false};
    std::vector<double> out(n, SENTINEL);
    std::size_t done = k.mean_rows(in, in - p, cut, p, lap, level, &st, out.data());
    if (done == cut) done += k.mean_rows(in + cut, in + cut - p, n - cut, p, lap, level, &st, out.data() + cut);
    return rows_answer(done, state_of(st.sum, st.since, level, st.last, st.run), out);
}
}  // namespace

// The rows the kernel does are the step's, bit for bit, with the state after
// them; on a column without a spike or a NaN, from a sum as summed, it does
// them all, in one call or two; each set answers as the scalar one.
TEST(kernels_mean_rows_are_the_step) {
    for (const std::size_t n : {std::size_t(0), std::size_t(7), std::size_t(100), std::size_t(2047), std::size_t(5003)}) {
        for (const MeanColumn& col : mean_columns(n)) {
            const double* in = col.x.data() + PRE;
            for (const std::size_t p : {1u, 2u, 5u, 8u, 9u, 14u, 33u, 300u}) {
                for (const std::size_t lap : {16 * p, std::size_t(24)}) {
                    for (const bool level : {true, false}) {
                        // The sum as summed, a little off, and one that has lost its
                        // rows (a spike leaving it fires at once where its rest is
                        // small): none of its history known.
                        for (const auto& [share, off, how] : {std::tuple{1.0, 0.0, ""}, std::tuple{1.0, 3e-9, " off"},
                                                              std::tuple{0x1p-20, 0.0, " lost"}}) {
                            const std::size_t due = 37, cut = n / 2 + 3 < n ? n / 2 + 3 : n;
                            const std::string what = std::string("mean_rows ") + col.name + " p=" + std::to_string(p) +
                                                     " lap=" + std::to_string(lap) + " n=" + std::to_string(n) +
                                                     (level ? " level" : "") + how;
                            const auto got = mean_rows_of(ref(), in, n, p, lap, level, due, share, off, n);
                            const std::size_t done = static_cast<std::size_t>(got[0]);
                            CHECK(done <= n);
                            const bool whole = col.clean && share == 1.0;
                            if (whole) CHECK(done == n);
                            double w = -0.0;
                            for (std::size_t j = p; j > 0; --j) w = w + in[-static_cast<std::ptrdiff_t>(j)];
                            brenzo::testing::RefMean st{w * share + off, in[-1], lap - 1 - due % lap, run_before(in)};
                            std::vector<double> want(n, SENTINEL);
                            brenzo::testing::ref_mean_step(in, done, p, lap, level, st, want.data());
                            same_column(what, got,
                                        rows_answer(done, state_of(st.sum, st.since, level, st.last, st.run), want));
                            if (whole)
                                same_column(what + " in two calls", mean_rows_of(ref(), in, n, p, lap, level, due, share, off, cut),
                                            got);
                            matches_scalar(what, [&](const Kernels& k) {
                                return mean_rows_of(k, in, n, p, lap, level, due, share, off, cut);
                            });
                        }
                    }
                }
            }
        }
    }
}

// A stretch of wide-ranging values between walks: the blocks over it take
// the spike test, those after it go without it again; every row is done, as
// the step does it.
TEST(kernels_mean_rows_after_wide_blocks) {
    const std::size_t n = 9000;
    const auto x = jumps(walk(PRE + n, 29), PRE + 2500, 2100);
    const double* in = x.data() + PRE;
    for (const std::size_t p : {7u, 8u, 9u, 14u}) {
        const std::size_t lap = 16 * p;
        const std::string what = "mean_rows jumps p=" + std::to_string(p);
        double w = -0.0;
        for (std::size_t j = p; j > 0; --j) w = w + in[-static_cast<std::ptrdiff_t>(j)];
        MeanRows st{w, INFINITY, in[-1], lap - 1 - 37, run_before(in), true};
        std::vector<double> out(n, SENTINEL);
        const std::size_t done = ref().mean_rows(in, in - p, n, p, lap, true, &st, out.data());
        CHECK(done == n);
        brenzo::testing::RefMean r{w, in[-1], lap - 1 - 37, run_before(in)};
        std::vector<double> want(n, SENTINEL);
        brenzo::testing::ref_mean_step(in, n, p, lap, true, r, want.data());
        same_column(what, rows_answer(done, state_of(st.sum, st.since, true, st.last, st.run), out),
                    rows_answer(n, state_of(r.sum, r.since, true, r.last, r.run), want));
        matches_scalar(what, [&](const Kernels& k) { return mean_rows_of(k, in, n, p, lap, true, 37, 1.0, 0.0, n / 2); });
    }
}

// Data times a power of two answers alike, times it.
TEST(kernels_mean_rows_scale_by_powers_of_two) {
    const std::size_t n = 5003;
    for (const MeanColumn& col : mean_columns(n)) {
        if (!col.clean) continue;
        for (const int e : {-40, 30}) {
            std::vector<double> y(col.x);
            for (double& v : y) v = std::ldexp(v, e);
            for (const std::size_t p : {1u, 5u, 14u, 300u}) {
                auto want = mean_rows_of(ref(), col.x.data() + PRE, n, p, 16 * p, true, 37, 1.0, 0.0, n);
                // The rows done and the rows since the re-sum stay; the sum,
                // the last value and the outputs scale (the run stays).
                for (std::size_t i = 1; i < want.size(); ++i)
                    if (i != 2 && i != 4) want[i] = std::ldexp(want[i], e);
                same_column(std::string("mean_rows ") + col.name + " x 2^" + std::to_string(e) + " p=" + std::to_string(p),
                            mean_rows_of(ref(), y.data() + PRE, n, p, 16 * p, true, 37, 1.0, 0.0, n), want);
            }
        }
    }
}
