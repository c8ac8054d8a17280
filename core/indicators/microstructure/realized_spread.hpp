// Realized spread: a trade priced against the midpoint seen `horizon` trades
// later, in basis points of its own midpoint.
#pragma once
#include <cstddef>
#include <optional>

#include "core/inputs/trade.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct RealizedSpread : QuotedTradeInput<RealizedSpread> {
    struct Pending {
        double sign, price, mid;
    };
    Ring<Pending> pending;  // room for horizon + 1; horizon between calls
    bool ready = false;

    static Result<RealizedSpread> create(std::size_t horizon) {
        if (Status e = check_period(horizon)) return *e;
        RealizedSpread s;
        s.pending = Ring<Pending>(horizon + 1);
        return s;
    }
    std::optional<double> step(const Trade& t) {
        pending.push_back(Pending{t.is_buy ? 1.0 : -1.0, t.price, t.mid});
        if (!pending.full()) return std::nullopt;
        const Pending o = pending.pop_front();
        ready = true;
        return (((o.price - t.mid) * (o.sign + o.sign)) / o.mid) * 10000.0;
    }
    void reset() {
        pending.clear();
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return pending.capacity(); }
};

}  // namespace brenzo::core
