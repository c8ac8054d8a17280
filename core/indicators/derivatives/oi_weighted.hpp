// The open-interest-weighted mean of the mark price over every observation
// since construction or the last reset (plain running sums); the current mark
// price while every open interest seen was zero.
#pragma once
#include "core/indicators/derivatives/derivatives_tick.hpp"

namespace brenzo::core {

struct OIWeighted : Stateless<OIWeighted> {
    double sum_price_oi = 0.0;
    double sum_oi = 0.0;

    Result<double> update(double mark_price, double open_interest) {
        if (Status e = check_price(mark_price)) return *e;
        if (Status e = check_quantity(open_interest)) return *e;
        seen = true;
        sum_price_oi = sum_price_oi + mark_price * open_interest;
        sum_oi = sum_oi + open_interest;
        return sum_oi == 0.0 ? mark_price : sum_price_oi / sum_oi;
    }
    void reset() {
        seen = false;
        sum_price_oi = 0.0;
        sum_oi = 0.0;
    }
};

}  // namespace brenzo::core
