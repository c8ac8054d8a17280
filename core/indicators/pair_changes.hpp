// The co-moment window over the changes of two series from one accepted pair
// to the next, and the classes that read it: each accepted pair after the
// first pushes (a - a_prev, b - b_prev).
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/co_moment_window.hpp"
#include "core/indicators/period_checks.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct PairChanges {
    std::optional<CoMomentPair> prev;  // the last accepted pair
    AnchoredCoMoments w;

    PairChanges() = default;
    explicit PairChanges(std::size_t n) : w(n) {}

    // False (nothing changed) for a non-finite a or b; otherwise the pair is
    // accepted and true when its change filled the window. A change that
    // overflows is pushed all the same; the window heals once it has left.
    [[gnu::always_inline]] bool push(double a, double b) {
        if (!is_finite(a) || !is_finite(b)) return false;
        const std::optional<CoMomentPair> before = prev;
        prev = CoMomentPair{a, b};
        if (!before) return false;
        w.push_term(a - before->a, b - before->b);
        return w.full();
    }
    void reset() {
        prev.reset();
        w.reset();
    }
};

// A class over the changes: Traits::minimum_message for a period below 2 and
// Traits::readout(window) for the answer of a full window.
template <class Traits>
struct PairChangeMoments {
    PairChanges changes;

    static Result<PairChangeMoments> create(std::size_t period) {
        if (Status e = check_min_period(period, 2, Traits::minimum_message)) return *e;
        return PairChangeMoments{PairChanges(period)};
    }
    std::optional<double> update(double a, double b) {
        if (!changes.push(a, b)) return std::nullopt;
        return Traits::readout(changes.w);
    }
    void reset() { changes.reset(); }
    bool is_ready() const { return changes.w.full(); }
    std::size_t warmup_period() const { return changes.w.period + 1; }
    std::size_t period() const { return changes.w.period; }
};

}  // namespace brenzo::core
