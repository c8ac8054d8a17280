// StandardErrorBands: the regression line with bands a multiple of its standard error away.
#pragma once
#include <cstddef>
#include <utility>

#include "core/indicators/bands/regression_channel.hpp"

namespace brenzo::core {

struct StandardErrorBands : RegressionChannel {
    static Result<StandardErrorBands> create(std::size_t period, double multiplier) {
        Result<RegressionChannel> r = RegressionChannel::create(Kind::StandardError, period, multiplier);
        if (!r) return r.error();
        return StandardErrorBands{std::move(r).value()};
    }
};

}  // namespace brenzo::core
