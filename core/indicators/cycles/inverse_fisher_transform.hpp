// InverseFisherTransform: tanh(scale * x) for every finite input.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Squashes each finite input into the range -1 to 1 independently of earlier inputs; the stored
// answer serves only value() and is_ready().
struct InverseFisherTransform {
    double factor = 1.0;
    std::optional<double> last;

    static Result<InverseFisherTransform> create(double scale) {
        if (!is_finite(scale) || !(scale > 0.0)) return CoreError::invalid_period("scale must be a positive finite number");
        return InverseFisherTransform{scale, std::nullopt};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        // With factor 2, an input of 0.5 gives tanh(1), about 0.76. A non-finite input returns
        // above and so leaves the previous answer in place.
        last = std::tanh(x * factor);
        return last;
    }
    void reset() { last.reset(); }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 1; }
    double scale() const { return factor; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
