// Hand-fused whole-column routines over high, low, close columns. Their bars
// take the close as the open and 0 as the volume, so the candle rules come
// down to finite high and low with low <= close <= high. Two ways to honour
// "each row is checked before it is applied, the rows before a bad one stay
// applied": valid runs (a vectorised scan of each chunk while it is in cache,
// then the routine over the valid rows) for states that are costly to copy,
// and optimistic blocks (the check folded into the routine's own pass, the
// state put back and the block taken row by row when a row fails) for small
// states.
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The high, low and close columns of a batch and their length, the output
// checked to hold `width` answers a row.
struct HlcColumns {
    const double* h;
    const double* l;
    const double* c;
    std::size_t n;
};
inline HlcColumns hlc_columns(const std::array<std::span<const double>, 3>& cols, std::size_t out_len,
                              std::size_t width = 1) {
    const std::size_t n = cols[0].size();
    assert_batch_lengths(n * width, out_len);
    return {cols[0].data(), cols[1].data(), cols[2].data(), n};
}

// The bar of one row.
[[gnu::always_inline]] inline Candle hlc_bar(double h, double l, double c) { return Candle{c, h, l, c, 0.0, 0}; }

// Whether a row passes the rules, without branches, so that hot loops can
// fold it into their own work.
[[gnu::always_inline]] inline bool hlc_row_ok(double h, double l, double c) {
    return (h * 0.0 == 0.0) & (l * 0.0 == 0.0) & (l <= c) & (c <= h);
}

inline Status hlc_row_error(double h, double l, double c) { return candle_check(c, h, l, c, 0.0); }

// The number of leading rows of [0, n) that pass the rules.
inline std::size_t hlc_valid_prefix(const double* h, const double* l, const double* c, std::size_t n) {
    constexpr std::size_t BLOCK = 512;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t to = n - i < BLOCK ? n : i + BLOCK;
        if (!hlc_columns_valid(h + i, l + i, c + i, to - i)) break;
        i = to;
    }
    while (i < n && hlc_row_ok(h[i], l[i], c[i])) ++i;
    return i;
}

// Runs run(first, count) over the valid rows chunk by chunk; at the first bad
// row the rows before it have run and its error is answered.
template <class Run>
Status hlc_valid_runs(const double* h, const double* l, const double* c, std::size_t n, Run&& run) {
    constexpr std::size_t CHUNK = 4096;
    for (std::size_t i = 0; i < n; i += CHUNK) {
        const std::size_t len = n - i < CHUNK ? n - i : CHUNK;
        const std::size_t good = hlc_valid_prefix(h + i, l + i, c + i, len);
        if (good) run(i, good);
        if (good < len) return hlc_row_error(h[i + good], l[i + good], c[i + good]);
    }
    return std::nullopt;
}

// fast(from, to) runs rows [from, to) unchecked, folding the rules into its
// pass, and answers whether every row passed; when one did not, the state is
// put back as it was before the block and the block's rows run one by one
// through slow(bar, i), so the bad row ends the batch after the rows before it.
template <class S, class Fast, class Slow>
Status hlc_optimistic_blocks(S& self, const double* h, const double* l, const double* c, std::size_t n, Fast&& fast,
                             Slow&& slow) {
    constexpr std::size_t BLOCK = 2048;
    for (std::size_t i0 = 0; i0 < n; i0 += BLOCK) {
        const std::size_t end = n - i0 < BLOCK ? n : i0 + BLOCK;
        S saved = self;
        if (fast(i0, end)) continue;
        self = std::move(saved);
        for (std::size_t i = i0; i < end; ++i) {
            if (Status e = hlc_row_error(h[i], l[i], c[i])) return e;
            slow(hlc_bar(h[i], l[i], c[i]), i);
        }
    }
    return std::nullopt;
}

// An answer written as a row of a column result (NaN where there is none).
inline void put_answer(double* row, double v) { row[0] = v; }
inline void put_answer(double* row, const std::optional<double>& v) { row[0] = v ? *v : NO_VALUE; }
template <std::size_t W>
void put_answer(double* row, const std::optional<std::array<double, W>>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v ? (*v)[k] : NO_VALUE;
}
template <std::size_t W>
void put_answer(double* row, const std::array<double, W>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v[k];
}
template <std::size_t W>
void put_answer(double* row, const std::array<std::optional<double>, W>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v[k] ? *v[k] : NO_VALUE;
}

// The whole-column routine of a state with the check folded into its pass:
// blocks of rows run unchecked through the state's own
// unchecked_rows(h, l, c, from, to, out) when it has one, else through
// step(state, bar) on a local copy; out takes W values a row.
template <std::size_t W, class S, class Step>
Status hlc_folded_rows(S& self, const double* h, const double* l, const double* c, std::size_t n, double* out,
                       Step&& step) {
    auto slow = [&](const Candle& k, std::size_t i) __attribute__((always_inline)) { put_answer(out + i * W, step(self, k)); };
    auto pass = [&](std::size_t i, std::size_t end) -> bool {
        if constexpr (requires { self.unchecked_rows(h, l, c, i, end, out); }) {
            return self.unchecked_rows(h, l, c, i, end, out);
        } else {
            S t = self;  // a local copy stays in registers
            bool ok = true;
            for (; i < end; ++i) {
                ok &= hlc_row_ok(h[i], l[i], c[i]);
                put_answer(out + i * W, step(t, hlc_bar(h[i], l[i], c[i])));
            }
            self = std::move(t);
            return ok;
        }
    };
    return hlc_optimistic_blocks(self, h, l, c, n, pass, slow);
}
template <std::size_t W, class S>
Status hlc_folded_rows(S& self, const double* h, const double* l, const double* c, std::size_t n, double* out) {
    return hlc_folded_rows<W>(self, h, l, c, n, out,
                              [](S& s, const Candle& k) __attribute__((always_inline)) { return s.update(k); });
}

// An unchecked pass over rows [i, end) of the columns h, l and c whose rows
// after the warm-up go through a chain kernel in whole groups of four: the
// others step one by one, step(bar) answering row k of out (W values a row)
// beside the check of its rules; warm() answers whether the warm-up is still
// on, group(from, to) runs the kernel and answers whether its rows passed.
template <std::size_t W, class Step, class Warm, class Group>
[[gnu::always_inline]] inline bool rows_then_groups_of_four(const double* h, const double* l, const double* c,
                                                            std::size_t i, std::size_t end, double* out, Step&& step,
                                                            Warm&& warm, Group&& group) {
    auto one = [&](std::size_t k) {
        put_answer(out + W * k, step(hlc_bar(h[k], l[k], c[k])));
        return hlc_row_ok(h[k], l[k], c[k]);
    };
    bool ok = true;
    for (; i < end && warm(); ++i) ok &= one(i);
    if (const std::size_t m4 = (end - i) & ~std::size_t{3}) {
        ok &= group(i, i + m4);
        i += m4;
    }
    for (; i < end; ++i) ok &= one(i);
    return ok;
}

// Rows of high and low alone: the bar takes the low as open and close and 0
// as volume, so its rules come down to a finite high and low with
// low <= high.
[[gnu::always_inline]] inline Candle hl_bar(double h, double l) { return Candle{l, h, l, l, 0.0, 0}; }
[[gnu::always_inline]] inline bool hl_row_ok(double h, double l) {
    return (h * 0.0 == 0.0) & (l * 0.0 == 0.0) & (l <= h);
}
inline Status hl_row_error(double h, double l) { return candle_check(l, h, l, l, 0.0); }

}  // namespace brenzo::core
