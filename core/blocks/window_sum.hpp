// A window of the last n values with a plain running sum of them: the oldest
// value is subtracted as it leaves and the new one added. The window also
// counts its nonzero entries, so a caller can tell from the window itself
// when every entry is zero, whatever rounding the running sum has kept. A
// spike that leaves (spike_left, core/blocks/spike.hpp: the value evict()
// took against the sum once append() has added the new one) re-sums the
// window at once.
#pragma once
#include <cstddef>

#include "core/blocks/spike.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct WindowSum {
    Ring<double> values;  // oldest first
    double sum = 0.0;
    std::size_t nonzero = 0;
    std::size_t bad_steps = 0;  // consecutive heal() calls with a non-finite sum
    double gone = 0.0;          // the value the last evict() took, until append()

    WindowSum() = default;
    // The caller has validated n (1 ..= MAX_PERIOD).
    explicit WindowSum(std::size_t n) : values(n) {}

    std::size_t period() const { return values.capacity(); }
    std::size_t size() const { return values.size(); }
    bool full() const { return values.full(); }

    // Removes the oldest value when the window is full.
    void evict() {
        if (!values.full()) return;
        const double old = values.pop_front();
        sum = sum - old;
        nonzero -= old != 0.0;
        gone = old;
    }
    void append(double x) {
        values.push_back(x);
        sum = x + sum;
        nonzero += x != 0.0;
        if (spike_left(gone, sum) && period() > 1) [[unlikely]]
            rebuild();
        gone = 0.0;
    }
    // evict() then append(x), in one step of the ring.
    [[gnu::always_inline]] void step(double x) {
        if (!values.full()) {
            append(x);
            return;
        }
        const double old = values.replace_front(x);
        sum = sum - old;
        nonzero -= old != 0.0;
        sum = x + sum;
        nonzero += x != 0.0;
        if (spike_left(old, sum) && period() > 1) [[unlikely]]
            rebuild();
    }
    // The exact sum, oldest first from -0.0.
    double exact() const {
        double s = -0.0;
        for (std::size_t i = 0; i < values.size(); ++i) s = s + values[i];
        return s;
    }
    void rebuild() { sum = exact(); }

    // Called between evict() and append(). A sum that has turned infinite or
    // NaN cannot recover by subtraction; it is rebuilt once per lap of the
    // window, so it heals on the step where the term that spoilt it has left.
    void heal() {
        if (is_finite(sum)) {
            bad_steps = 0;
            return;
        }
        if (++bad_steps >= period()) {
            rebuild();
            bad_steps = 0;
        }
    }
    // The healing running sum: evict, heal, append. A full window whose sum
    // stays finite once the oldest value has left takes the three in one
    // step of the ring, with the heal and spike tests they make.
    [[gnu::always_inline]] void push(double x) {
        if (values.full()) [[likely]] {
            const double old = values.front();
            const double rest = sum - old;
            if (is_finite(rest)) [[likely]] {
                bad_steps = 0;
                values.replace_front(x);
                nonzero = nonzero - (old != 0.0) + (x != 0.0);
                sum = x + rest;
                if (spike_left(old, sum) && period() > 1) [[unlikely]]
                    rebuild();
                return;
            }
        }
        evict();
        heal();
        append(x);
    }

    // A window whose entries are all zero sums to exactly zero.
    void settle_zero() {
        if (nonzero == 0) sum = 0.0;
    }
    // For entries that are never negative (volumes): a window holding a
    // positive entry whose running sum rounding has brought to zero or below.
    bool lost_positive() const { return nonzero > 0 && !(sum > 0.0); }
    // For entries that are never negative: a window without a nonzero entry
    // sums to exactly zero, and one whose positive entries rounding has lost
    // from the running sum is summed again, so its sum is positive.
    void settle_nonnegative() {
        settle_zero();
        if (lost_positive()) [[unlikely]] rebuild();
    }

    void reset() {
        values.clear();
        sum = 0.0;
        nonzero = 0;
        bad_steps = 0;
        gone = 0.0;
    }
};

// Amounts beside their volumes over the same window (RollingVWAP, CMF): each
// sum is exactly zero when its window entries are, and when rounding has
// lost the window's volume from the running volume sum both sums are rebuilt,
// so a window with volume always has a positive volume sum.
inline void settle_weighted(WindowSum& amount, WindowSum& volume) {
    amount.settle_zero();
    volume.settle_zero();
    if (volume.lost_positive()) {
        amount.rebuild();
        volume.rebuild();
    }
}

}  // namespace brenzo::core
