// Zero-lag exponential moving average: an exponential average fed with the
// de-lagged value 2x - x[lag]. The state and its step are embedded by other
// indicators (ZeroLagMACD uses three).
#pragma once
#include <cstddef>
#include <optional>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ZeroLagState {
    Ring<double> recent;  // the last lag + 1 accepted inputs, oldest first
    ExponentialAverage avg;
    std::size_t period = 1;
    std::size_t lag = 0;  // (period - 1) / 2

    ZeroLagState() = default;
    // The caller has validated n (1 <= n <= MAX_PERIOD).
    explicit ZeroLagState(std::size_t n) : recent((n - 1) / 2 + 1), avg(n), period(n), lag((n - 1) / 2) {}

    void reset() {
        recent.clear();
        avg.reset();
    }
};

std::optional<double> zlema_step(ZeroLagState& s, double x);

// The ZLEMA indicator: one zero-lag state.
struct Zlema {
    ZeroLagState state;

    static Result<Zlema> create(std::size_t period);
    std::optional<double> update(double x) { return zlema_step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.avg.seeded; }
    std::size_t warmup_period() const { return state.period + state.lag; }
    std::size_t period() const { return state.period; }
    std::size_t lag() const { return state.lag; }
    std::optional<double> value() const { return state.avg.current(); }
};

}  // namespace brenzo::core
