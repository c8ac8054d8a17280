// LinRegChannel: the regression line with bands a multiple of the residual deviation away.
#pragma once
#include <cstddef>
#include <utility>

#include "core/indicators/bands/regression_channel.hpp"

namespace brenzo::core {

struct LinRegChannel : RegressionChannel {
    static Result<LinRegChannel> create(std::size_t period, double multiplier) {
        Result<RegressionChannel> r = RegressionChannel::create(Kind::LinReg, period, multiplier);
        if (!r) return r.error();
        return LinRegChannel{std::move(r).value()};
    }
};

}  // namespace brenzo::core
