// The frame shared by the classes over validated inputs (order-book snapshots,
// trades, derivatives values): the `seen` flag of the stateless classes and
// the validate-then-step call of `update`.
#pragma once
#include <cstddef>
#include <utility>

#include "core/ohlcv.hpp"

namespace brenzo::core {

// A class whose answer depends on the current input alone: it only records
// that an input has been accepted since construction or the last reset.
template <class Self>
struct Stateless {
    bool seen = false;

    static Result<Self> create() { return Self{}; }
    void reset() { seen = false; }
    bool is_ready() const { return seen; }
    std::size_t warmup_period() const { return 1; }
};

// Runs the class's step on a validated input, or answers the validation's
// error without touching the object.
template <class C, class In>
auto step_if_valid(C& c, Result<In> in) -> Result<decltype(c.step(in.value()))> {
    if (!in) return in.error();
    return c.step(in.value());
}

}  // namespace brenzo::core
