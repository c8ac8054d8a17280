// The yearly rate a funding rate implies: rate * intervals per year, without
// compounding.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct FundingImpliedApr : Stateless<FundingImpliedApr> {
    double intervals_per_year = 1.0;

    static Result<FundingImpliedApr> create(double intervals_per_year) {
        // Tested once here, so update() has to test only the rate.
        if (!is_finite(intervals_per_year) || !(intervals_per_year > 0.0))
            return CoreError::invalid_parameter("intervals_per_year must be finite and positive");
        FundingImpliedApr s;
        s.intervals_per_year = intervals_per_year;
        return s;
    }
    Result<double> update(double funding_rate) {
        if (Status e = check_funding_rate(funding_rate)) return *e;
        // Set after the rule has passed, so a refused rate does not make the object ready.
        seen = true;
        // A rate of 0.0001 with 1095 intervals gives 0.1095, a fraction and not a percentage.
        return funding_rate * intervals_per_year;
    }
};

}  // namespace brenzo::core
