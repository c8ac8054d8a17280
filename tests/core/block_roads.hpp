// The exact column roads against the streaming step: columns with hazards
// planted at block edges and inside blocks, batches split anywhere, fresh and
// used objects. The expected values are the step's own, element by element,
// on a twin object.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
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

inline bool same_answer(double a, double b) { return same_bits(a, b); }

// Feeds `before` to two objects by update; then one takes x by batch, cut at
// `cuts` (ascending), the other by update row by row. Outputs must agree bit
// for bit (NaN where update answers None), then `same` must hold for the two
// states, then a few more updates must agree. Fails with `what` and the
// first differing row.
template <class Make, class Same>
void batch_matches_updates(const std::string& what, Make make, const std::vector<double>& before,
                           const std::vector<double>& x, const std::vector<std::size_t>& cuts, Same same) {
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
        if (!same_answer(got[i], want)) {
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
    for (double v : walk(40, x.size() + 3)) {
        if (!same_answer(answer(a.update(v)), answer(b.update(v)))) {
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

}  // namespace brenzo::testing
