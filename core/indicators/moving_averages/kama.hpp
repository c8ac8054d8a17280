// Kaufman's adaptive moving average: the smoothing constant moves between a
// fast and a slow bound with the efficiency ratio of the last er_period changes.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct KamaState {
    std::optional<double> value;
    Ring<double> recent;  // the last er_period + 1 inputs, oldest first
    std::size_t er_period = 1;
    double fast_sc = 0.0;
    double slow_sc = 0.0;
};

std::optional<double> kama_step(KamaState& s, double x);

struct Kama {
    KamaState state;

    // er_period is not held to MAX_PERIOD: a window too large to store raises
    // std::bad_alloc (MemoryError at the boundary).
    static Result<Kama> create(std::size_t er_period, std::size_t fast, std::size_t slow);
    std::optional<double> update(double x) { return kama_step(state, x); }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void reset() {
        state.value.reset();
        state.recent.clear();
    }
    bool is_ready() const { return state.value.has_value(); }
    std::size_t warmup_period() const { return state.er_period + 1; }
};

}  // namespace brenzo::core
