// LogReturn: ln of the newest accepted price over the price accepted `period`
// steps before it. Only finite prices above zero are accepted.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/log_return.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct LogReturn {
    Ring<double> ring;  // the newest price and the `period` before it

    static Result<LogReturn> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return LogReturn{Ring<double>(period + 1)};
    }
    std::optional<double> update(double x) {
        if (!price_accepted(x)) return std::nullopt;
        if (ring.full()) ring.pop_front();
        ring.push_back(x);
        if (!ring.full()) return std::nullopt;
        return std::log(x / ring.front());
    }
    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return ring.capacity(); }
    std::size_t period() const { return ring.capacity() - 1; }
};

}  // namespace brenzo::core
