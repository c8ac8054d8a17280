// The typical price: ((high + low) + close) / 3, a division; a one-price
// bar's is its price.
#pragma once
#include "core/indicators/price_transforms/candle_transform.hpp"
#include "core/numeric.hpp"

namespace brenzo::core {

struct TypicalPrice : CandleTransform<TypicalPrice>, PriceTransformColumns<TypicalPrice, 3> {
    static double value(double, double h, double l, double c) { return typical_price(h, l, c); }
    // The column pass: the formula, with one-price rows taken again.
    static double fused(double, double h, double l, double c) { return ((h + l) + c) / 3.0; }
    static constexpr bool one_price_exact = true;
};

}  // namespace brenzo::core
