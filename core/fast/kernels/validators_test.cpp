// The column validators against the candle rules, on every set.
#include "kernel_inputs.hpp"

// ----- column validators -----

namespace {
// Values are given by position in the order open, high, low, close, volume, so the braced bars in
// the tables below depend on this field order.
struct Bar {
    double o, h, l, c, v;
};

// Bars held as five parallel vectors, the layout the validators read. push and set write all five
// fields, so the lengths stay equal and size() can ask any one of them.
struct Columns {
    std::vector<double> o, h, l, c, v;
    explicit Columns(std::size_t n) {
        // The filler bars are valid, so a planted bar alone decides the answer. Bar 5, for
        // example, gets high 101 + 2 = 103, low 99 - 1 = 98 and volume 15, around open 100 and
        // close 100.5.
        for (std::size_t i = 0; i < n; ++i) push({100.0, 101.0 + i % 3, 99.0 - i % 2, 100.5, 10.0 + i});
    }
    void push(const Bar& b) {
        o.push_back(b.o);
        h.push_back(b.h);
        l.push_back(b.l);
        c.push_back(b.c);
        v.push_back(b.v);
    }
    // Overwrites a bar in place without a range check, so i must be below size().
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
    std::string name;
    // The columns are high, low, close here and open, high, low, close, volume below. They share
    // one pointer type, so the compiler won't notice two swapped columns.
    bool (*hlc)(const double*, const double*, const double*, std::size_t);
    bool (*ohlcv)(const double*, const double*, const double*, const double*, const double*, std::size_t, double);
};
std::vector<Validators> validators() {
    std::vector<Validators> v;
    for (const Kernels* k : runnable_sets()) v.push_back({k->name, k->hlc_valid, k->ohlcv_within});
    // The public functions join the same list, so each test holds them to the same expected
    // answers as the sets.
    v.push_back({"public", hlc_columns_valid, ohlcv_columns_within});
    return v;
}

bool hlc_all(const Validators& b, const Columns& c) {
    return b.hlc(c.h.data(), c.l.data(), c.c.data(), c.size());
}
bool ohlcv_all(const Validators& b, const Columns& c, double bound) {
    return b.ohlcv(c.o.data(), c.h.data(), c.l.data(), c.c.data(), c.v.data(), c.size(), bound);
}

// Positions to plant a bar at: the ends, 8k + 7 (the last bar of a block)
// and the first bar after the blocks.
std::vector<std::size_t> positions(std::size_t n) {
    // n must be at least 1, since n - 1 would wrap at zero. Positions may repeat: n = 1 gives 0
    // three times, which only repeats a check.
    std::vector<std::size_t> p = {0, n - 1};
    for (std::size_t k = 7; k < n; k += 8) p.push_back(k);
    // For n = 13 this adds 8, the start of the tail; n = 16 has no tail and adds nothing.
    if (n % 8) p.push_back(n / 8 * 8);
    return p;
}

// Lengths on both sides of one and two blocks of eight, up to 31, which is three blocks and a tail
// of seven.
const std::size_t LENGTHS[] = {1, 2, 3, 4, 7, 8, 9, 13, 16, 23, 31};

// Random bars, mostly valid, with NaN, infinities and disorder sprinkled in.
Columns random_bars(std::mt19937_64& g, std::size_t n, double bad_rate) {
    std::uniform_real_distribution<double> u(-50.0, 50.0), w(0.0, 3.0);
    std::bernoulli_distribution bad(bad_rate), coin(0.5);
    std::uniform_int_distribution<int> field(0, 4);
    Columns col(0);
    for (std::size_t i = 0; i < n; ++i) {
        // The width drawn from w is never negative, so high starts at or above low. With low 10
        // and high 12, the open is 10.5 and the close 11.5.
        const double l = u(g), h = l + w(g);
        Bar b{l + (h - l) * 0.25, h, l, l + (h - l) * 0.75, w(g)};
        if (bad(g)) {
            double* f[] = {&b.o, &b.h, &b.l, &b.c, &b.v};
            double& x = *f[field(g)];
            // A changed bar is not always invalid: a low of 10 becomes -11 and still lies below
            // the rest. Callers therefore work out the expected answer from the finished columns.
            x = coin(g) ? -x - 1.0 : edge_value(g);
        }
        col.push(b);
    }
    return col;
}
}  // namespace

TEST(kernels_validators_answer_true_for_empty_columns) {
    for (const auto& b : validators()) {
        // With a count of zero the null pointers must not be read.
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
    // Order alone would accept high and close both at +inf, so that row needs the finiteness rule.
    // In the last row high - low overflows although the bar is valid, so a check built on that
    // difference would wrongly reject it.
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
                // The case lists high, low, close, while Bar starts with the open. The close fills
                // the open's place, which hlc_all does not pass on.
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
    const double M = DBL_MAX;
    // The bound is inclusive and applies to the size of the prices, so a low of exactly -1e100
    // passes. Negative zero passes as a volume because it compares equal to 0.0.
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
    std::uniform_int_distribution<std::size_t> len(1, 20);
    int trues = 0, falses = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        const Columns col = random_bars(g, len(g), 0.04);
        bool want = true;
        // candle_check returning no value means the bar is accepted; one rejected bar makes the
        // whole column false.
        for (std::size_t i = 0; i < col.size(); ++i)
            want = want && !candle_check(col.o[i], col.h[i], col.l[i], col.c[i], col.v[i]).has_value();
        (want ? trues : falses) += 1;
        for (const auto& b : validators()) CHECK_EQ(ohlcv_all(b, col, DBL_MAX), want);
    }
    // Both answers must occur often, or a validator that returned a constant could pass unnoticed.
    CHECK(trues > 200 && falses > 200);
}

TEST(kernels_validators_on_random_columns) {
    std::mt19937_64 g(4242);
    std::uniform_int_distribution<std::size_t> len(0, 70);
    // The bound 40 cuts through the range of the random prices, 0 admits only zeros, and NaN fails
    // every comparison, so only empty columns pass with it.
    const double bounds[] = {DBL_MAX, 1e100, 40.0, 0.0, QNAN};
    for (int trial = 0; trial < 1500; ++trial) {
        const Columns col = random_bars(g, len(g), 0.01);
        const std::size_t n = col.size();
        bool hlc_want = true;
        // The close needs no finiteness test of its own: lying between a finite low and a finite
        // high already rules out NaN and infinity.
        for (std::size_t i = 0; i < n; ++i)
            hlc_want = hlc_want && std::isfinite(col.h[i]) && std::isfinite(col.l[i]) && col.l[i] <= col.c[i] &&
                       col.c[i] <= col.h[i];
        for (const auto& b : validators()) CHECK_EQ(hlc_all(b, col), hlc_want);
        for (double bound : bounds) {
            bool want = true;
            for (std::size_t i = 0; i < n; ++i) {
                const double o = col.o[i], h = col.h[i], l = col.l[i], c = col.c[i], v = col.v[i];
                // Each comparison is written to be true for good data, so a NaN on either side
                // makes it false. Open and close are bounded through low and high, which enclose
                // them.
                want = want && l <= o && o <= h && l <= c && c <= h && 0.0 <= v && v <= bound &&
                       std::fabs(l) <= bound && std::fabs(h) <= bound;
            }
            for (const auto& b : validators()) CHECK_EQ(ohlcv_all(b, col, bound), want);
        }
    }
}
