// The frame of the per-candle transforms: a value of the candle alone, with
// the ready flag as the only state; and the whole-column routine of the price
// transforms.
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <span>

#include "core/blocks/input_frame.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Self::value(open, high, low, close).
template <class Self>
struct CandleTransform : Stateless<Self> {
    double update(const Candle& c) {
        this->seen = true;
        return Self::value(c.open, c.high, c.low, c.close);
    }
};

// a / b, or +0.0 when b is zero (either sign).
inline double ratio_or_zero(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// The whole-column routine of a price transform over K of the columns open,
// high, low, close (K = 4: all; 3: high, low, close; 2: high, low), each row
// the candle those columns make (a missing open is the close, a missing close
// the low). One vectorised pass per block writes the values and tests every
// row on the way; a block where the test fails is redone row by row with the
// candle rules and Self::value, so the first bad row ends the batch with its
// error after the rows before it. The pass writes Self::fused where there is
// one (it must equal Self::value wherever it is finite), else Self::value;
// either must be non-finite wherever a field is.
// Bit-identical to the row loop, and faster (benchmarks/bench_price_transforms.py).
template <class Self, std::size_t K>
struct PriceTransformColumns {
    static_assert(K >= 2 && K <= 4);

    Status batch(const std::array<std::span<const double>, K>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        const double *o, *h, *l, *c;
        if constexpr (K == 4) o = cols[0].data(), h = cols[1].data(), l = cols[2].data(), c = cols[3].data();
        else if constexpr (K == 3) h = cols[0].data(), l = cols[1].data(), c = cols[2].data(), o = c;
        else h = cols[0].data(), l = cols[1].data(), c = l, o = l;
        constexpr std::size_t BLOCK = 2048;
        for (std::size_t i = 0; i < n; i += BLOCK) {
            const std::size_t m = n - i < BLOCK ? n - i : BLOCK;
            if (fused_block(o + i, h + i, l + i, c + i, m, out + i)) continue;
            for (std::size_t k = i; k < i + m; ++k) {
                if (Status e = candle_check(o[k], h[k], l[k], c[k], 0.0)) {
                    if (k > 0) static_cast<Self&>(*this).seen = true;
                    return e;
                }
                out[k] = Self::value(o[k], h[k], l[k], c[k]);
            }
        }
        if (n > 0) static_cast<Self&>(*this).seen = true;
        return std::nullopt;
    }

private:
    [[gnu::always_inline]] static double column_value(double o, double h, double l, double c) {
        if constexpr (requires { Self::fused(o, h, l, c); }) return Self::fused(o, h, l, c);
        else return Self::value(o, h, l, c);
    }
    // Rows [0, m): the values written, true when every row surely passes.
    // A value is finite only when its fields are (v - v is then +0, else
    // NaN); the order rules hold when no difference they name has its sign
    // bit set (a -0.0 difference or an overflowing value only costs the
    // row-by-row redo).
    [[gnu::optimize("vect-cost-model=dynamic")]] static bool fused_block(
        const double* __restrict o, const double* __restrict h, const double* __restrict l,
        const double* __restrict c, std::size_t m, double* __restrict out) {
        std::uint64_t finite = 0, order = 0;
        for (std::size_t k = 0; k < m; ++k) {
            const double v = column_value(o[k], h[k], l[k], c[k]);
            out[k] = v;
            finite |= std::bit_cast<std::uint64_t>(v - v);
            if constexpr (K == 4)
                order |= (std::bit_cast<std::uint64_t>(h[k] - o[k]) | std::bit_cast<std::uint64_t>(h[k] - c[k])) |
                         (std::bit_cast<std::uint64_t>(o[k] - l[k]) | std::bit_cast<std::uint64_t>(c[k] - l[k]));
            else if constexpr (K == 3)
                order |= std::bit_cast<std::uint64_t>(h[k] - c[k]) | std::bit_cast<std::uint64_t>(c[k] - l[k]);
            else
                order |= std::bit_cast<std::uint64_t>(h[k] - l[k]);
        }
        return finite == 0 && (order >> 63) == 0;
    }
};

}  // namespace brenzo::core
