// Test helper: a whole-column road on one object against the streaming step
// on its twin, value for value and bit for bit, and the two objects then fed
// the same inputs (so that their states must agree too). Columns come with
// hazards planted where the block roads change hands.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "check.hpp"
#include "kernel_twins.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::testing {

inline bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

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

// One answer as the values of a column row.
inline void put(std::vector<double>& v, const std::optional<double>& a) { v.push_back(answer(a)); }
inline void put(std::vector<double>& v, double a) { v.push_back(a); }
template <std::size_t W>
void put(std::vector<double>& v, const std::optional<std::array<double, W>>& a) {
    for (std::size_t k = 0; k < W; ++k) v.push_back(a ? (*a)[k] : NAN);
}

// Names the first difference of two columns; answers whether they agree.
inline bool same_column(const std::string& what, const std::vector<double>& got, const std::vector<double>& want) {
    if (got.size() != want.size()) {
        fail(__FILE__, __LINE__, what + ": " + std::to_string(got.size()) + " values, not " + std::to_string(want.size()));
        return false;
    }
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!same_value(got[i], want[i])) {
            fail(__FILE__, __LINE__,
                 what + ": value " + std::to_string(i) + " is " + std::to_string(got[i]) + ", not " + std::to_string(want[i]));
            return false;
        }
    return true;
}

// `before` through update on both objects, then x through batch (in pieces
// at `splits`) on one and through update on the other; then `after` through
// update on both. Every answer must agree bit for bit.
template <class Indicator, class Make>
void value_batch_matches_steps(const std::string& what, Make&& make, const std::vector<double>& before,
                               const std::vector<double>& x, std::vector<std::size_t> splits = {}) {
    Indicator a = make(), b = make();
    for (double v : before) {
        a.update(v);
        b.update(v);
    }
    std::vector<double> got(x.size(), -7.0), want;
    splits.push_back(x.size());
    std::size_t from = 0;
    for (std::size_t e : splits) {
        a.batch(x.data() + from, e - from, got.data() + from, e - from);
        from = e;
    }
    for (double v : x) put(want, b.update(v));
    if (!same_column(what + " batch", got, want)) return;
    std::vector<double> ga, gb;
    for (int k = 0; k < 400; ++k) {
        const double v = 50.0 + 0.37 * k + ((k % 7) == 3 ? 0.0 : std::sin(0.3 * k));
        put(ga, a.update(v));
        put(gb, b.update(v));
    }
    same_column(what + " after", ga, gb);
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
        got_error = x.batch(cols, got.data() + W * from, W * (e - from));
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

}  // namespace brenzo::testing
