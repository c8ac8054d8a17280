// Ulcer index: the root mean square of the percentage drawdowns from the
// rolling maximum of the last `period` values.
#pragma once
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "core/assert.hpp"
#include "core/blocks/spike.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Rolling maximum: (index, value) pairs, indices rising and values strictly
// falling from front to back; the front holds the window's maximum.
class MonotonicDeque {
public:
    MonotonicDeque() = default;
    explicit MonotonicDeque(std::size_t cap) : data_(new std::pair<std::size_t, double>[cap]), cap_(cap) {}
    MonotonicDeque(const MonotonicDeque& o) : MonotonicDeque(o.cap_) {
        for (std::size_t i = 0; i < o.size_; ++i) data_[i] = o.at(i);
        size_ = o.size_;
    }
    MonotonicDeque& operator=(const MonotonicDeque& o) {
        if (this != &o) *this = MonotonicDeque(o);
        return *this;
    }
    MonotonicDeque(MonotonicDeque&&) noexcept = default;
    MonotonicDeque& operator=(MonotonicDeque&&) noexcept = default;

    // Drops the pairs not above x from the back, appends (t, x), then expires
    // from the front every index below `oldest`.
    void push(std::size_t t, double x, std::size_t oldest) {
        while (size_ > 0 && at(size_ - 1).second <= x) --size_;
        BRZ_ASSERT(size_ < cap_, "window is full");
        data_[wrap(head_ + size_)] = {t, x};
        ++size_;
        while (size_ > 0 && at(0).first < oldest) {
            head_ = wrap(head_ + 1);
            --size_;
        }
    }
    double front_value() const {
        BRZ_ASSERT(size_ > 0, "non-empty");
        return at(0).second;
    }
    void clear() {
        head_ = 0;
        size_ = 0;
    }

private:
    std::size_t wrap(std::size_t i) const { return i >= cap_ ? i - cap_ : i; }
    const std::pair<std::size_t, double>& at(std::size_t i) const { return data_[wrap(head_ + i)]; }

    std::unique_ptr<std::pair<std::size_t, double>[]> data_;
    std::size_t cap_ = 0;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

struct UlcerIndex {
    std::optional<double> last;
    MonotonicDeque maxima;
    Ring<double> squares;
    std::size_t period_ = 1;
    std::size_t index = 0;
    double sum = 0.0;
    std::size_t appends = 0;
    std::size_t nonzero = 0;  // squared drawdowns in the window that are not 0

    static Result<UlcerIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        UlcerIndex u;
        u.maxima = MonotonicDeque(period + 1);
        u.squares = Ring<double>(period);
        u.period_ = period;
        return u;
    }
    // A value at or above BURST_BOUND takes the slow road through the
    // finiteness test it replaces (see mark_burst()).
    std::optional<double> update(double x) {
        if (!below_burst(x)) [[unlikely]] {
            if (!is_finite(x)) return std::nullopt;
            mark_burst(index + 1, x > 0.0);
        }
        const std::size_t t = ++index;
        const std::size_t oldest = t < period_ - 1 ? 0 : t - (period_ - 1);
        maxima.push(t, x, oldest);
        if (t < period_) return std::nullopt;
        if (squares.full()) {
            const double old = squares.pop_front();
            sum = sum - old;
            nonzero -= old != 0.0;
        }
        const double m = maxima.front_value();
        const double d = (x - m) * 100.0 / m;
        const double sq = m == 0.0 ? 0.0 : d * d;
        squares.push_back(sq);
        sum = sq + sum;
        nonzero += sq != 0.0;
        if (++appends == period_) {
            double s = -0.0;
            for (std::size_t i = 0; i < squares.size(); ++i) s = s + squares[i];
            sum = s;
            appends = 0;
        }
        if (!squares.full()) return std::nullopt;
        // A window without a drawdown (every value at the window's maximum)
        // sums to exactly 0, whatever the running sum kept of the drawdowns
        // that have left; elsewhere rounding can leave it slightly below
        // zero, and such a sum is zero.
        if (nonzero == 0) sum = 0.0;
        const double s = sum < 0.0 ? 0.0 : sum;
        const double v = std::sqrt(s / static_cast<double>(period_));
        last = v;
        return v;
    }
    void reset() {
        last.reset();
        maxima.clear();
        squares.clear();
        index = 0;
        sum = 0.0;
        appends = 0;
        nonzero = 0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 2 * period_ - 1; }
    std::size_t period() const { return period_; }
    std::optional<double> value() const { return last; }

private:
    // A huge value's squared drawdown, or those of the values it is the
    // maximum of, may overflow the sum, whose difference with them as they
    // leave is then NaN: the next re-sum is moved to the step its reach
    // ends, when the last square it can make leaves (a positive value: a
    // window after its own as the maximum; a negative one, never the
    // maximum of a smaller value: its own square), unless one due later is
    // pending. `t` is its index.
    [[gnu::cold, gnu::noinline]] void mark_burst(std::size_t t, bool positive) {
        const std::size_t p = period_;
        std::size_t reach;  // the appends from this step's to the re-sum's
        if (positive)
            reach = t >= p ? 2 * p : t + p;
        else if (t >= p)
            reach = p + 1;
        else
            return;  // no square of its own
        const std::size_t pending = p - appends;
        appends = p - (pending > reach ? pending : reach);
    }
};

}  // namespace brenzo::core
