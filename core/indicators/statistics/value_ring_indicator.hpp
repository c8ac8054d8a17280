// The contract surface shared by the indicators that keep the last `period`
// finite values in a plain ring and compute from the whole ring.
#pragma once
#include <cstddef>
#include <optional>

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

// The same, keeping its last answer: ready from the first answer on.
struct AnsweringRingIndicator : ValueRingIndicator {
    std::optional<double> last;

    double answer(double v) {
        last = v;
        return v;
    }
    void reset() {
        ValueRingIndicator::reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
