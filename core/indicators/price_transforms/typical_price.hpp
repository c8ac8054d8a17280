// The typical price: ((high + low) + close) / 3, a division; a one-price
// bar's is its price.
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "core/fast/dispatch.hpp"
#include "core/indicators/price_transforms/candle_transform.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct TypicalPrice : CandleTransform<TypicalPrice> {
    static double value(double, double h, double l, double c) { return typical_price(h, l, c); }
    // Every row by the kernel, which takes the one-price select on each row
    // in its one pass; at the first row that breaks a candle rule, the rows
    // before it are applied and its error is answered.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data();
        const std::size_t good = fast::typical_price_rows(h, l, c, n, out);
        if (good > 0) seen = true;
        if (good < n) return candle_check(c[good], h[good], l[good], c[good], 0.0);
        return std::nullopt;
    }
};

}  // namespace brenzo::core
