// The funding rate itself, after the funding rule.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct FundingRate : Stateless<FundingRate> {
    Result<double> update(double funding_rate) {
        if (Status e = check_funding_rate(funding_rate)) return *e;
        seen = true;
        return funding_rate;
    }
};

}  // namespace brenzo::core
