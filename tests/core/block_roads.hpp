// The exact column roads against the streaming step: one object takes a
// column by batch (whole or cut in pieces), its twin the same values by
// update, and every answer must agree bit for bit, then the two states, then
// the answers to more updates. Columns come with hazards planted at the
// edges of the roads' blocks and inside them; fresh and used objects.
#pragma once
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "kernel_twins.hpp"

namespace brenzo::testing {

// Values that make a row go another way: skipped (NaN, the infinities),
// overflowing sums and changes (the largest doubles), zero bases and changes
// of either sign, the input bound of the fast kernels and just beyond it.
inline const double HAZARDS[] = {QNAN,   -QNAN, INF, -INF, DBL_MAX, -DBL_MAX, 1e300, -1e300,
                                 0.0,    -0.0,  1e100, ABOVE_BOUND, 5e-324};

// Positions around the edges of 512-row blocks counted from `from`, and a
// sprinkling inside them, below n.
inline std::vector<std::size_t> edge_positions(std::size_t n, std::size_t from) {
    std::vector<std::size_t> at;
    for (std::size_t edge = from; edge < n + 3; edge += 512)
        for (std::size_t d = 0; d < 5; ++d)
            if (edge + d >= 2 && edge + d - 2 < n) at.push_back(edge + d - 2);
    for (std::size_t k = from + 97; k < n; k += 331) at.push_back(k);
    return at;
}

// A random walk with `count` hazards drawn from HAZARDS at random rows.
inline std::vector<double> hazardous(std::size_t n, std::uint64_t seed, std::size_t count) {
    std::vector<double> x = walk(n, seed);
    std::mt19937_64 g(seed * 7 + 1);
    std::uniform_int_distribution<std::size_t> row(0, n ? n - 1 : 0);
    std::uniform_int_distribution<std::size_t> kind(0, std::size(HAZARDS) - 1);
    for (std::size_t k = 0; k < count && n; ++k) x[row(g)] = HAZARDS[kind(g)];
    return x;
}

// Rows around the edges of the roads' blocks (2048 rows; groups of four),
// and some inside them.
inline std::vector<std::size_t> block_edges(std::size_t n) {
    std::vector<std::size_t> v;
    for (std::size_t e : {1u, 3u, 4u, 5u, 17u, 2046u, 2047u, 2048u, 2049u, 2050u, 3001u, 4095u, 4096u, 6150u})
        if (e < n) v.push_back(e);
    return v;
}

// A random walk with the values a streaming step skips or must guard against
// at the given rows: NaN, infinities, and finite values large enough to
// overflow running sums.
inline std::vector<double> walk_with_hazards(std::size_t n, std::uint64_t seed, const std::vector<std::size_t>& at) {
    std::vector<double> x = walk(n, seed);
    const double hazards[] = {std::nan(""), INFINITY, -INFINITY, 1.7e308, -1.6e308, std::nan("")};
    for (std::size_t k = 0; k < at.size(); ++k) x[at[k]] = hazards[k % std::size(hazards)];
    return x;
}

// No state to compare beyond the answers to later updates.
struct AnyState {
    template <class A, class B>
    bool operator()(const A&, const B&) const {
        return true;
    }
};

// Feeds `before` to two objects by update; then one takes x by batch, cut at
// `cuts` (ascending), the other by update row by row. Outputs must agree bit
// for bit (NaN where update answers None), then `same` must hold for the two
// states, then 400 more updates must agree. Fails with `what` and the first
// differing row.
template <class Make, class Same = AnyState>
void batch_matches_updates(const std::string& what, Make make, const std::vector<double>& before,
                           const std::vector<double>& x, const std::vector<std::size_t>& cuts = {}, Same same = {}) {
    auto a = make(), b = make();
    for (double v : before) {
        a.update(v);
        b.update(v);
    }
    std::vector<double> got(x.size(), -7.0);
    std::size_t from = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() && cuts[k] < x.size() ? cuts[k] : x.size();
        if (to < from) continue;
        a.batch(x.data() + from, to - from, got.data() + from, to - from);
        from = to;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double want = answer(b.update(x[i]));
        if (!same_bits(got[i], want)) {
            char buf[160];
            std::snprintf(buf, sizeof buf, ": row %zu of %zu is %.17g, update answers %.17g", i, x.size(), got[i],
                          want);
            fail(__FILE__, __LINE__, what + buf);
            return;
        }
    }
    if (!same(a, b)) {
        fail(__FILE__, __LINE__, what + ": the state differs from the one update leaves");
        return;
    }
    for (double v : walk(400, x.size() + 3)) {
        if (!same_bits(answer(a.update(v)), answer(b.update(v)))) {
            fail(__FILE__, __LINE__, what + ": updates after the batch differ");
            return;
        }
    }
}

// The sweep every exact road runs: a clean long column, one hazard of each
// kind at every edge position, columns with many hazards, used objects,
// batches cut in two and in many pieces.
template <class Make, class Same>
void sweep_block_roads(const std::string& name, Make make, std::size_t warm, Same same) {
    const std::size_t n = 2600;
    const std::vector<double> clean = walk(n, 5);
    batch_matches_updates(name + " clean", make, {}, clean, {}, same);
    for (std::size_t at : edge_positions(n, warm)) {
        for (double h : HAZARDS) {
            std::vector<double> x = clean;
            x[at] = h;
            batch_matches_updates(name + " hazard at " + std::to_string(at), make, {}, x, {}, same);
        }
    }
    // A run of NaN longer than any window, and hazards close together.
    std::vector<double> gap = clean;
    for (std::size_t k = 700; k < 1400; ++k) gap[k] = QNAN;
    batch_matches_updates(name + " long gap", make, {}, gap, {}, same);
    // Sums and averages that overflow: some heal when the values leave the
    // window, some stay infinite.
    std::vector<double> over = clean;
    for (std::size_t k = 800; k < 804; ++k) over[k] = k % 2 ? DBL_MAX : -DBL_MAX;
    for (std::size_t k = 1700; k < 1704; ++k) over[k] = DBL_MAX;
    batch_matches_updates(name + " overflow", make, {}, over, {}, same);
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const std::vector<double> x = hazardous(n, seed, seed * 5);
        const std::vector<double> before = hazardous(warm + seed * 3, seed + 50, seed % 3);
        batch_matches_updates(name + " hazards, seed " + std::to_string(seed), make, {}, x, {}, same);
        batch_matches_updates(name + " used object, seed " + std::to_string(seed), make, before, x, {}, same);
        batch_matches_updates(name + " halves, seed " + std::to_string(seed), make, before, x, {n / 2 + seed * 37},
                              same);
        batch_matches_updates(name + " pieces, seed " + std::to_string(seed), make, {}, x,
                              {1, 2, warm, warm + 1, 511, 512, 1024 + seed, 1500, 2100}, same);
    }
    // Short columns: shorter than a block, than the warm-up, empty.
    for (std::size_t len : {std::size_t(0), std::size_t(1), warm, warm + 3, std::size_t(600)}) {
        const std::vector<double> x(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(len));
        batch_matches_updates(name + " short " + std::to_string(len), make, {}, x, {}, same);
        batch_matches_updates(name + " short after use " + std::to_string(len), make, walk(warm + 2, 9), x, {},
                              same);
    }
}

// The sweep of the steady-run roads (blocks of 2048 rows) on value columns:
// a clean long walk, one with hazards at the block edges, the same cut in
// pieces, and after `before` (a NaN among them) through update.
template <class Make>
void sweep_long_columns(const std::string& name, Make make, std::uint64_t seed, const std::vector<double>& before) {
    batch_matches_updates(name + " clean", make, {}, walk_with_hazards(30000, seed, {}));
    const auto hazards = walk_with_hazards(30000, seed + 1, block_edges(30000));
    batch_matches_updates(name + " hazards", make, {}, hazards);
    batch_matches_updates(name + " split", make, {}, hazards, {3, 700, 701, 2048, 4099, 20001});
    batch_matches_updates(name + " continued", make, before, hazards);
}

// ----- the candle roads -----

// One answer as the values of a column row.
inline void put(std::vector<double>& v, const std::optional<double>& a) { v.push_back(answer(a)); }
inline void put(std::vector<double>& v, double a) { v.push_back(a); }
template <std::size_t W>
void put(std::vector<double>& v, const std::optional<std::array<double, W>>& a) {
    for (std::size_t k = 0; k < W; ++k) v.push_back(a ? (*a)[k] : NAN);
}

// Bars around a random walk of closes, with flat bars and zero closes among
// them.
using Bars = Hlc;
inline Bars random_bars(std::size_t n, std::uint64_t seed) {
    Bars b = random_hlc(n, seed);
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 97 == 0) b.h[i] = b.l[i] = b.c[i];
        if (i % 1001 == 0) {
            b.c[i] = 0.0;
            b.h[i] = std::fmax(b.h[i], 0.0);
            b.l[i] = std::fmin(b.l[i], 0.0);
        }
    }
    return b;
}

// The rows of a bar that fail the candle rules in each of their ways.
inline void spoil_bar(Bars& b, std::size_t i, int how) {
    switch (how % 4) {
        case 0: b.c[i] = b.h[i] + 1.0; break;   // close above high
        case 1: b.h[i] = std::nan(""); break;  // not finite
        case 2: b.l[i] = b.h[i] + 1.0; break;   // low above high
        default: b.c[i] = b.l[i] - 1.0; break;  // close below low
    }
}

// `before` bars through update on both objects; the columns through batch
// (in pieces at `splits`) on one and row by row on the other, each row judged
// by the candle rules first (the first bad row ends both with its error, the
// rows before it applied); then `after` bars through update on both.
template <class Indicator, std::size_t W, class Make>
void candle_batch_matches_steps(const std::string& what, Make&& make, const Bars& b, std::size_t before,
                                std::vector<std::size_t> splits = {}) {
    Indicator x = make(), y = make();
    for (std::size_t i = 0; i < before; ++i) {
        const core::Candle k{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0};
        x.update(k);
        y.update(k);
    }
    const std::size_t n = b.h.size();
    std::vector<double> got(W * n, -7.0), want;
    core::Status got_error;
    splits.push_back(n);
    std::size_t from = before;
    for (std::size_t e : splits) {
        if (e < from) continue;
        const std::array<std::span<const double>, 3> cols{std::span<const double>(b.h.data() + from, e - from),
                                                          std::span<const double>(b.l.data() + from, e - from),
                                                          std::span<const double>(b.c.data() + from, e - from)};
        if constexpr (requires { x.batch(cols, got.data(), W * n); })
            got_error = x.batch(cols, got.data() + W * from, W * (e - from));
        else
            got_error = core::hlc_folded_rows<W>(x, cols[0].data(), cols[1].data(), cols[2].data(), e - from,
                                                 got.data() + W * from);
        if (got_error) break;
        from = e;
    }
    core::Status want_error;
    std::size_t stop = n;
    for (std::size_t i = before; i < n; ++i) {
        want_error = core::candle_check(b.c[i], b.h[i], b.l[i], b.c[i], 0.0);
        if (want_error) {
            stop = i;
            break;
        }
        put(want, y.update(core::Candle{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0}));
    }
    CHECK_EQ(static_cast<bool>(got_error), static_cast<bool>(want_error));
    if (got_error && want_error) CHECK(core::core_error_text(*got_error) == core::core_error_text(*want_error));
    // Rows before the bad one (or all) agree.
    got.resize(W * stop);
    got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(W * before));
    if (!same_column(what + " batch", got, want)) return;
    std::vector<double> ga, gb;
    for (int k = 0; k < 400; ++k) {
        const double c = 50.0 + 0.37 * k;
        const core::Candle bar{c, c + 1.0 + (k % 5), c - 1.0 - (k % 3), c, 0.0, 0};
        put(ga, x.update(bar));
        put(gb, y.update(bar));
    }
    same_column(what + " after", ga, gb);
}

// ----- the states of the averages -----

inline bool same_average(const core::ExponentialAverage& x, const core::ExponentialAverage& y) {
    return x.seeded == y.seeded && x.seed_count == y.seed_count && same_bits(x.seed_sum, y.seed_sum) &&
           same_bits(x.value, y.value);
}

// The window oldest first, where the head stands, the sum and the counts.
inline bool same_mean(const core::RunningMean& a, const core::RunningMean& b) {
    if (a.filled != b.filled || a.since_reseed != b.since_reseed || !same_bits(a.sum, b.sum) || a.head != b.head)
        return false;
    for (std::size_t j = 0; j < a.filled; ++j) {
        const std::size_t k = (a.head + a.period - a.filled + j) % a.period;
        if (!same_bits(a.ring[k], b.ring[k])) return false;
    }
    return true;
}

// Column K of an indicator whose update answers three values and whose batch
// writes rows of three.
template <int K, class T>
struct RowColumn {
    T s;
    std::optional<double> update(double x) {
        const auto t = s.update(x);
        return t ? std::optional<double>((*t)[K]) : std::nullopt;
    }
    void batch(const double* in, std::size_t n, double* out, std::size_t) {
        std::vector<double> rows(3 * n, -7.0);
        s.batch(in, n, rows.data(), rows.size());
        for (std::size_t i = 0; i < n; ++i) out[i] = rows[3 * i + K];
    }
};

}  // namespace brenzo::testing
