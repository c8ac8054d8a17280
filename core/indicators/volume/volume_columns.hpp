// Whole-column pieces of the volume family: per-block passes that fold the
// candle rules into their arithmetic, and the block loop that redoes a block
// row by row when its pass cannot vouch for every row.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Rows [0, n) in blocks: pass(from, to) runs a block with the rules folded
// into its own work and answers whether every row surely passed; when it
// did not, the state is put back as it was before the block and row(i)
// checks and steps the block's rows one by one, so the first bad row ends
// the batch with its error after the rows before it.
template <std::size_t BLOCK, class S, class Pass, class Row>
Status optimistic_blocks(S& self, std::size_t n, Pass&& pass, Row&& row) {
    for (std::size_t from = 0; from < n; from += BLOCK) {
        const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
        const S saved = self;
        if (pass(from, to)) continue;
        self = saved;
        for (std::size_t i = from; i < to; ++i)
            if (Status e = row(i)) return e;
    }
    return std::nullopt;
}

// Rows [from, to) in steps of 64: pass(i, m) computes rows [i, i + m) of a
// vector pass into the output and answers whether they surely passed the
// rules; chain(i) then runs the loop-carried step of row i over them. Each
// step's pass runs just ahead of the chain of the step before, so the two
// overlap in the processor. Answers whether every pass succeeded (the
// chain has run over every row either way).
template <class Pass, class Chain>
[[gnu::always_inline]] inline bool ahead_of_chain(std::size_t from, std::size_t to, Pass&& pass, Chain&& chain) {
    constexpr std::size_t STEP = 64;
    auto len = [&](std::size_t i) { return to - i < STEP ? to - i : STEP; };
    bool ok = from >= to || pass(from, len(from));
    for (std::size_t i = from; i < to; i += STEP) {
        const std::size_t next = i + STEP;
        if (next < to) ok &= pass(next, len(next));
        for (std::size_t k = i, end = i + len(i); k < end; ++k) chain(k);
    }
    return ok;
}

// The bits of x: a folded test ORs them, so that one NaN (from x - x of a
// value that is not finite) or one sign bit (a negative difference) shows.
// (The builtin, not std::bit_cast: a call would not be inlined into the
// passes, which are built with options of their own.)
[[gnu::always_inline]] inline std::uint64_t bits_of(double x) { return __builtin_bit_cast(std::uint64_t, x); }

// Rows [0, m) of high, low, close, volume: each row's money-flow volume
// into out (0.0 for a zero range), and true when every row surely is a
// valid candle with the close as its open and a finite range. A -0.0
// volume or difference only costs the row-by-row redo. (Without trapping
// math the division may be made for every row and the zero range selected
// afterwards, which vectorises; the values are the same.)
[[gnu::optimize("vect-cost-model=dynamic", "no-trapping-math")]] inline bool money_flow_block(
    const double* __restrict h, const double* __restrict l, const double* __restrict c,
    const double* __restrict v, std::size_t m, double* __restrict out) {
    std::uint64_t finite = 0, order = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const double range = h[k] - l[k], above = c[k] - l[k], below = h[k] - c[k];
        const double num = above - below;
        const double flow = num / range * v[k];
        out[k] = range == 0.0 ? 0.0 : flow;
        finite |= bits_of(((range - range) + (num - num)) + (v[k] - v[k]));
        order |= (bits_of(above) | bits_of(below)) | bits_of(v[k]);
    }
    return finite == 0 && (order >> 63) == 0;
}

// Rows [0, m) of high, low, close, volume: true when every row surely is a
// valid candle with the close as its open (one-price bars included: a pass
// takes typical_price's select for them, a compare on the row); with
// `traded`, none is without volume either. A -0.0 volume or difference only
// costs the row-by-row road. With `plain`, no row is of one price either
// (high == low, whose typical price is its close, not the formula's), so a
// pass may take ((high + low) + close) / 3 for every row.
template <bool traded = false, bool plain = false>
[[gnu::optimize("vect-cost-model=dynamic")]] inline bool valid_hlcv_block(const double* __restrict h,
                                                                          const double* __restrict l,
                                                                          const double* __restrict c,
                                                                          const double* __restrict v, std::size_t m) {
    std::uint64_t finite = 0, order = 0, idle = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const double above = c[k] - l[k], below = h[k] - c[k];
        finite |= bits_of(((above - above) + (below - below)) + (v[k] - v[k]));
        order |= (bits_of(above) | bits_of(below)) | bits_of(v[k]);
        if constexpr (plain) idle |= one_price_flag(h[k], l[k]);
        if constexpr (traded) idle |= (bits_of(v[k]) - 1) >> 63;  // a volume of +0.0
    }
    return finite == 0 && (order >> 63) == 0 && idle == 0;
}

// Rows [0, m) of high, low, close, volume: valid candles as
// `valid_hlcv_block` takes them, none of one price.
template <bool traded = false>
inline bool plain_hlcv_block(const double* h, const double* l, const double* c, const double* v, std::size_t m) {
    return valid_hlcv_block<traded, true>(h, l, c, v, m);
}

// Rows [0, m) of two prices and a volume: true when every row surely is a
// valid candle spanning the two prices (both finite, a finite volume without
// its sign bit).
[[gnu::optimize("vect-cost-model=dynamic")]] inline bool valid_two_price_block(const double* __restrict o,
                                                                               const double* __restrict c,
                                                                               const double* __restrict v,
                                                                               std::size_t m) {
    std::uint64_t finite = 0, sign = 0;
    for (std::size_t k = 0; k < m; ++k) {
        finite |= bits_of(((o[k] - o[k]) + (c[k] - c[k])) + (v[k] - v[k]));
        sign |= bits_of(v[k]);
    }
    return finite == 0 && (sign >> 63) == 0;
}

// Rows [0, m) of close, volume: true when every row surely is a valid candle
// (a finite close, a finite volume without its sign bit) and no close equals
// the one before it (`before` that of row 0), so each ends a run of one.
[[gnu::optimize("vect-cost-model=dynamic")]] inline bool plain_close_volume_block(const double* __restrict c,
                                                                                  const double* __restrict v,
                                                                                  std::size_t m, double before) {
    if (m == 0) return true;
    std::uint64_t finite = 0, sign = 0, same = c[0] == before;
    for (std::size_t k = 0; k < m; ++k) {
        finite |= bits_of((c[k] - c[k]) + (v[k] - v[k]));
        sign |= bits_of(v[k]);
    }
    for (std::size_t k = 1; k < m; ++k) same |= c[k] == c[k - 1];
    return finite == 0 && (sign >> 63) == 0 && same == 0;
}

// Rows [0, m) of close, volume: true when every row surely is a valid candle
// (a finite close, a finite volume without its sign bit); `same` is set where
// some close equals the one before it (`before` that of row 0), so that a
// pass may leave the runs of equal closes to a second look at that block.
[[gnu::optimize("vect-cost-model=dynamic")]] inline bool valid_close_volume_block(const double* __restrict c,
                                                                                  const double* __restrict v,
                                                                                  std::size_t m, double before,
                                                                                  bool& same) {
    if (m == 0) return true;
    std::uint64_t finite = 0, sign = 0, equal = c[0] == before;
    for (std::size_t k = 0; k < m; ++k) {
        finite |= bits_of((c[k] - c[k]) + (v[k] - v[k]));
        sign |= bits_of(v[k]);
    }
    for (std::size_t k = 1; k < m; ++k) equal |= c[k] == c[k - 1];
    same = equal != 0;
    return finite == 0 && (sign >> 63) == 0;
}

// Rows [0, m) of high, low, volume: true when every row surely is a valid
// candle on its low (finite prices, low <= high, a finite volume without its
// sign bit) and no high and no low equals the one before it (`high_before`
// and `low_before` those of row 0), so each ends a run of one.
[[gnu::optimize("vect-cost-model=dynamic")]] inline bool plain_high_low_volume_block(
    const double* __restrict h, const double* __restrict l, const double* __restrict v, std::size_t m,
    double high_before, double low_before) {
    if (m == 0) return true;
    std::uint64_t finite = 0, sign = 0, same = (h[0] == high_before) | (l[0] == low_before);
    for (std::size_t k = 0; k < m; ++k) {
        const double range = h[k] - l[k];
        finite |= bits_of((range - range) + (v[k] - v[k]));
        sign |= bits_of(range) | bits_of(v[k]);
    }
    for (std::size_t k = 1; k < m; ++k) same |= (h[k] == h[k - 1]) | (l[k] == l[k - 1]);
    return finite == 0 && (sign >> 63) == 0 && same == 0;
}

}  // namespace brenzo::core
