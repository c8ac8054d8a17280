// How far the relative change of open interest over `window` observations
// departs from the relative change of the mark price over the same span
// (plain fractions; an open-interest change of 0.0 from a zero base).
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/derivatives/derivatives_tick.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct OIPriceDivergence {
    struct Observation {
        double open_interest, mark_price;
    };
    Ring<Observation> history;  // the last window + 1 observations

    static Result<OIPriceDivergence> create(std::size_t window) {
        if (Status e = check_period(window)) return *e;
        return OIPriceDivergence{Ring<Observation>(window + 1)};
    }
    Result<std::optional<double>> update(double open_interest, double mark_price) {
        if (Status e = check_price(mark_price)) return *e;
        if (Status e = check_quantity(open_interest)) return *e;
        if (history.full()) history.pop_front();
        history.push_back(Observation{open_interest, mark_price});
        if (!history.full()) return std::optional<double>();
        const Observation& o = history.front();
        const double oi_change = o.open_interest == 0.0 ? 0.0 : (open_interest - o.open_interest) / o.open_interest;
        const double price_change = (mark_price - o.mark_price) / o.mark_price;
        return std::optional<double>(oi_change - price_change);
    }
    void reset() { history.clear(); }
    bool is_ready() const { return history.full(); }
    std::size_t warmup_period() const { return history.capacity(); }
};

}  // namespace brenzo::core
