// Open interest against the exchange's reserve; 0.0 for a reserve that is not
// above zero. Like a value-series indicator it ignores a non-finite pair, and
// it applies no sign rule.
#pragma once
#include <optional>

#include "core/blocks/input_frame.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct EstimatedLeverageRatio : Stateless<EstimatedLeverageRatio> {
    std::optional<double> update(double open_interest, double exchange_reserve) {
        if (!is_finite(open_interest) || !is_finite(exchange_reserve)) return std::nullopt;
        seen = true;
        return exchange_reserve > 0.0 ? open_interest / exchange_reserve : 0.0;
    }
};

}  // namespace brenzo::core
