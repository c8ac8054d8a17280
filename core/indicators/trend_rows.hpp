// Row loops shared by the trend classes' column batches: each row becomes a
// candle (open = close, or open = close = low when there is no close column),
// is checked by the candle rules, and the step's answer is written to its row
// of the output (NaN where there is none).
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>

#include "core/assert.hpp"
#include "core/candle_batch.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core::trend_rows {

inline void put(double* row, const std::optional<double>& v) { row[0] = v ? *v : NO_VALUE; }

template <std::size_t W>
void put(double* row, const std::optional<std::array<double, W>>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v ? (*v)[k] : NO_VALUE;
}

template <std::size_t W>
void put(double* row, const std::array<std::optional<double>, W>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v[k] ? *v[k] : NO_VALUE;
}

template <std::size_t W>
void put(double* row, const std::optional<std::array<std::optional<double>, W>>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = (v && (*v)[k]) ? *(*v)[k] : NO_VALUE;
}

// Rows are validated in blocks that stay in cache: a block that passes the
// whole-column check runs without per-row tests; otherwise its rows are
// tested one by one and the first bad row ends the batch.
inline constexpr std::size_t ROW_BLOCK = 2048;

// Rows of (high, low, close) columns; `step(candle)` answers the row.
template <std::size_t W, class Step>
Status hlc(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len, Step&& step) {
    const std::size_t n = cols[0].size();
    BRZ_ASSERT(out_len == n * W, "batch output length must equal input length");
    const double* h = cols[0].data();
    const double* l = cols[1].data();
    const double* c = cols[2].data();
    for (std::size_t i0 = 0; i0 < n; i0 += ROW_BLOCK) {
        const std::size_t end = n - i0 < ROW_BLOCK ? n : i0 + ROW_BLOCK;
        if (hlc_columns_valid(h + i0, l + i0, c + i0, end - i0)) {
            for (std::size_t i = i0; i < end; ++i) put(out + i * W, step(Candle{c[i], h[i], l[i], c[i], 0.0, 0}));
        } else {
            for (std::size_t i = i0; i < end; ++i) {
                if (Status e = candle_check(c[i], h[i], l[i], c[i], 0.0)) return e;
                put(out + i * W, step(Candle{c[i], h[i], l[i], c[i], 0.0, 0}));
            }
        }
    }
    return std::nullopt;
}

// Rows of (high, low) columns, built on the low: only the finiteness and
// high >= low rules can fail.
template <std::size_t W, class Step>
Status hl(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len, Step&& step) {
    const std::size_t n = cols[0].size();
    BRZ_ASSERT(out_len == n * W, "batch output length must equal input length");
    const double* h = cols[0].data();
    const double* l = cols[1].data();
    for (std::size_t i0 = 0; i0 < n; i0 += ROW_BLOCK) {
        const std::size_t end = n - i0 < ROW_BLOCK ? n : i0 + ROW_BLOCK;
        if (hlc_columns_valid(h + i0, l + i0, l + i0, end - i0)) {
            for (std::size_t i = i0; i < end; ++i) put(out + i * W, step(Candle{l[i], h[i], l[i], l[i], 0.0, 0}));
        } else {
            for (std::size_t i = i0; i < end; ++i) {
                if (Status e = candle_check(l[i], h[i], l[i], l[i], 0.0)) return e;
                put(out + i * W, step(Candle{l[i], h[i], l[i], l[i], 0.0, 0}));
            }
        }
    }
    return std::nullopt;
}

// Whether a row passes the rules of a candle built with open = close; no
// branches, so that hot loops can fold it into their own work.
inline bool row_ok(double h, double l, double c) {
    return (h * 0.0 == 0.0) & (l * 0.0 == 0.0) & (l <= c) & (c <= h);
}

// Blocks whose validity the hot loop reports itself: fast(i0, end) runs the
// block unchecked and answers whether every row passed; when one did not,
// the state is put back as it was before the block and the block's rows run
// checked, one by one, so the bad row ends the batch after the rows before it.
template <class S, class Fast, class Slow>
Status hlc_fused(S& self, const std::array<std::span<const double>, 3>& cols, Fast&& fast, Slow&& slow) {
    const std::size_t n = cols[0].size();
    const double* h = cols[0].data();
    const double* l = cols[1].data();
    const double* c = cols[2].data();
    for (std::size_t i0 = 0; i0 < n; i0 += ROW_BLOCK) {
        const std::size_t end = n - i0 < ROW_BLOCK ? n : i0 + ROW_BLOCK;
        S saved = self;
        if (fast(i0, end)) continue;
        self = std::move(saved);
        for (std::size_t i = i0; i < end; ++i) {
            if (Status e = candle_check(c[i], h[i], l[i], c[i], 0.0)) return e;
            slow(Candle{c[i], h[i], l[i], c[i], 0.0, 0}, i);
        }
    }
    return std::nullopt;
}

// Runs a batch body on a local copy of the state, so that the output stores
// cannot alias its fields and they stay in registers; the state is moved back
// afterwards, on success and on a refused row alike.
template <class S, class F>
Status on_local(S& self, F&& body) {
    S local = std::move(self);
    Status st = body(local);
    self = std::move(local);
    return st;
}

// a when c, else b, without a branch.
inline double pick(bool c, double a, double b) {
    const std::uint64_t m = std::uint64_t{0} - std::uint64_t{c};
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & m) | (std::bit_cast<std::uint64_t>(b) & ~m));
}

// The two-bar true range of finite prices (where no NaN can arise, the
// shared form's NaN skipping never applies), without branches.
inline double true_range_finite(double h, double l, double pc) {
    const double a = h - l;
    const double b = std::fabs(h - pc);
    const double c = std::fabs(l - pc);
    const double ab = pick(a > b, a, b);
    return pick(ab > c, ab, c);
}

// Extremes of values, left to right, a NaN never winning.
inline double max_of(double a, double b) {
    if (b != b) return a;
    if (a != a) return b;
    return b > a ? b : a;
}
inline double min_of(double a, double b) {
    if (b != b) return a;
    if (a != a) return b;
    return b < a ? b : a;
}

}  // namespace brenzo::core::trend_rows
