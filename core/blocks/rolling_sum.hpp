// Running window sums and their rebuilds.
//
// RollingSum: the last n values of a stream with their running sum, re-summed
// exactly (oldest first, from -0.0) every n pushes to bound rounding drift,
// and at once where a spike leaves it (core/blocks/spike.hpp).
// The window counts its nonzero entries: a window of zeros sums to exactly
// zero, whatever the running sum kept of values that have left.
//
// SumCheck and checked_sum: the rebuild of the plain running sums that the
// windowed oscillators keep (an entry added as it enters, taken away as it
// leaves). Every RESEED_LAPS laps of the window, as the running mean's
// reseed, each sum is compared with the window summed again, oldest first
// from -0.0, and takes that sum where it has drifted from it by more than
// SUM_DRIFT of the window's magnitude (the sum of its entries' magnitudes).
// Only a value far beyond the window's scale that has entered and left (a
// spike) leaves a residue that large; the rounding of ordinary data stays
// many orders below it (about 2^-37 of the magnitude after 300,000 rows of a
// window of two), so there the running sum keeps its bits. After the rebuild
// a spike that has left the window counts no more.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The drift, relative to the window's magnitude, past which a running sum is
// rebuilt: 2^-30.
inline constexpr double SUM_DRIFT = 0x1p-30;

// The window summed again, term(0) .. term(count - 1), oldest first from
// -0.0, where the running sum s has drifted from it by more than SUM_DRIFT of
// the terms' magnitudes; else s, bits kept. A window without a nonzero term
// keeps s too: its users tell such a window by their own counts and answer
// its exact zero, and what s kept goes on as before once terms come. A
// running sum that is not finite takes the window's sum once that is finite;
// a window whose sum is not finite leaves s as it is.
template <class Term>
double checked_sum(double s, std::size_t count, Term&& term) {
    double e = -0.0, a = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = term(i);
        e = e + t;
        a = a + std::fabs(t);
    }
    const bool kept = std::fabs(s - e) <= SUM_DRIFT * a || a == 0.0;
    return kept || !is_finite(e) ? s : e;
}

// checked_sum over a window of values, away from the step's hot path.
[[gnu::cold, gnu::noinline]] inline double checked_sum(double s, const Ring<double>& values) {
    return checked_sum(s, values.size(), [&](std::size_t i) { return values[i]; });
}

// The cadence of the rebuild: due() after a push answers true every
// RESEED_LAPS * n pushes counted from construction or reset.
struct SumCheck {
    std::size_t left = 0;   // pushes to the next check
    std::size_t every = 0;  // RESEED_LAPS * n

    SumCheck() = default;
    explicit SumCheck(std::size_t n) : left(RESEED_LAPS * n), every(RESEED_LAPS * n) {}

    [[gnu::always_inline]] bool due() {
        if (--left != 0) [[likely]]
            return false;
        left = every;
        return true;
    }
    // Pushes to the next check, counting the one that is due (at least 1).
    std::size_t until() const { return left; }
    // k pushes made elsewhere (a whole-column kernel), fewer than until().
    void skip(std::size_t k) { left -= k; }
    void reset() { left = every; }
};

struct RollingSum {
    Ring<double> values;
    double sum = 0.0;
    std::size_t since_resum = 0;
    std::size_t nonzero = 0;  // entries of the window that are not zero

    RollingSum() = default;
    // The caller has validated n (1 ..= MAX_PERIOD).
    explicit RollingSum(std::size_t n) : values(n) {}

    // The oldest value leaves as x enters, a full window's in one step of the
    // ring; a spike leaving (spike_left_finite: the values are finite) re-sums
    // the window at once, out of line, so the step inlines into its callers'
    // loops.
    [[gnu::always_inline]] void push(double x) {
        double old = 0.0;
        const bool leaves = values.full();
        if (leaves) [[likely]] {
            old = values.replace_front(x);
            sum = x + (sum - old);
            nonzero = nonzero - (old != 0.0) + (x != 0.0);
        } else {
            values.push_back(x);
            sum = x + sum;
            nonzero += x != 0.0;
        }
        const bool spike = leaves && values.capacity() > 1 && spike_left_finite(old, sum);
        const bool due = ++since_resum >= values.capacity();
        if (due || spike) {
            // A window of one (due on every push) is summed in line.
            sum = values.size() == 1 ? -0.0 + values[0] : exact();
            if (due) since_resum = 0;
        }
        // A zero the running sum already holds keeps its sign.
        if (nonzero == 0 && sum != 0.0) sum = 0.0;
    }
    // The window summed oldest first from -0.0.
    [[gnu::noinline]] double exact() const {
        double s = -0.0;
        for (std::size_t i = 0; i < values.size(); ++i) s = s + values[i];
        return s;
    }
    bool full() const { return values.full(); }
    std::size_t capacity() const { return values.capacity(); }
    void reset() {
        values.clear();
        sum = 0.0;
        since_resum = 0;
        nonzero = 0;
    }
};

}  // namespace brenzo::core
