// Adaptive Laguerre filter: a four-stage Laguerre filter whose factor is the
// median of the last five normalised tracking errors.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct AdaptiveLaguerreState {
    bool has_prev = false;
    double filt = 0.0;
    Ring<double> diffs;  // absolute tracking errors of the last `period` inputs
    std::size_t period = 1;
    double l0 = 0.0, l1 = 0.0, l2 = 0.0, l3 = 0.0;
    double alpha = 1.0;
    std::array<double, 5> alpha_slots{};  // arrival order
    std::size_t slot_count = 0;

    void reset();
};

// Sorts 2 to 5 values ascending by the total order of floats (stable insertion).
void sort_up_to_five(double* v, std::size_t n);

std::optional<double> adaptive_laguerre_step(AdaptiveLaguerreState& s, double x);

struct AdaptiveLaguerre {
    AdaptiveLaguerreState state;

    static Result<AdaptiveLaguerre> create(std::size_t period);
    std::optional<double> update(double x) { return adaptive_laguerre_step(state, x); }
    void reset() { state.reset(); }
    bool is_ready() const { return state.diffs.full(); }
    std::size_t warmup_period() const { return state.period; }
    std::size_t period() const { return state.period; }
};

}  // namespace brenzo::core
