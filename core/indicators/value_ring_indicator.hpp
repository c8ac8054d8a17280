// The contract surface shared by the indicators that keep the last `period`
// finite values in a plain ring and compute from the whole ring.
#pragma once
#include <cstddef>

#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ValueRingIndicator {
    Ring<double> ring;

    // Accepts x; true once the ring holds `period` values. A non-finite x is
    // ignored (false, nothing changed).
    bool accept(double x) {
        if (!is_finite(x)) return false;
        if (ring.full()) ring.pop_front();
        ring.push_back(x);
        return ring.full();
    }
    void reset() { ring.clear(); }
    bool is_ready() const { return ring.full(); }
    std::size_t warmup_period() const { return ring.capacity(); }
    std::size_t period() const { return ring.capacity(); }
};

}  // namespace brenzo::core
