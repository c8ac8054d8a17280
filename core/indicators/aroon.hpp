// Aroon: how recently the highest high and lowest low of the last period + 1
// bars occurred, 0 (oldest bar) to 100 (newest). Ties go to the newest bar.
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>

#include "core/candle_blocks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Keeps the last period + 1 bars together with the position of each extreme, so most steps need
// just two comparisons. Positions are absolute bar numbers, which stay valid as the ring drops its
// oldest bar.
struct AroonState {
    struct Bar {
        double high;
        double low;
    };
    Ring<Bar> ring;
    std::size_t period = 14;
    // The extremes of the window and the bar numbers (counted since the last
    // reset) where they last occur; rescanned only when one leaves the window.
    std::size_t count = 0;
    // Meaningful only once a bar has arrived; reset leaves them stale because the next step
    // rescans.
    double hh = 0.0;
    double ll = 0.0;
    std::size_t hh_at = 0;
    std::size_t ll_at = 0;

    static Result<AroonState> create(std::size_t period) {
        if (period == 0) return CoreError::period_zero();
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        AroonState s;
        s.ring = Ring<Bar>(period + 1);
        s.period = period;
        return s;
    }

    // Rebuilds both extremes from the ring, oldest to newest. The comparisons accept equality, so
    // a later equal bar takes over the position. A NaN compares false and never becomes an
    // extreme.
    void rescan() {
        const std::size_t first = count - ring.size();
        double h = -std::numeric_limits<double>::infinity();
        double l = std::numeric_limits<double>::infinity();
        std::size_t hp = 0, lp = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Bar& b = ring[i];
            const bool up = h <= b.high;
            const bool down = b.low <= l;
            h = pick(up, b.high, h);
            l = pick(down, b.low, l);
            hp = up ? i : hp;
            lp = down ? i : lp;
        }
        hh = h;
        ll = l;
        hh_at = first + hp;
        ll_at = first + lp;
    }

    // Expects count to have grown together with the ring, since first, the number of the oldest
    // bar held, is derived from both.
    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double high, double low) {
        if (ring.full()) ring.pop_front();
        ring.push_back({high, low});
        ++count;
        const std::size_t first = count - ring.size();
        // A size of 1 occurs just on the first bar after a start or reset, when no extreme exists
        // yet. Otherwise a rescan is due when a stored position has fallen before the window.
        if (ring.size() == 1 || hh_at < first || ll_at < first) {
            rescan();
        } else {
            const bool up = hh <= high;
            const bool down = low <= ll;
            hh = pick(up, high, hh);
            ll = pick(down, low, ll);
            hh_at = up ? count - 1 : hh_at;
            ll_at = down ? count - 1 : ll_at;
        }
        if (!ring.full()) return std::nullopt;
        const double p = static_cast<double>(period);
        // The newest bar is period places after first and scores 100. With period 4 and the high
        // at first + 3, the result is 3 * 100 / 4 = 75.
        const double up = (static_cast<double>(hh_at - first) * 100.0) / p;
        const double down = (static_cast<double>(ll_at - first) * 100.0) / p;
        return std::array<double, 2>{up, down};
    }
    void reset() {
        ring.clear();
        count = 0;
        hh_at = ll_at = 0;
    }
};

struct Aroon {
    AroonState s;

    static Result<Aroon> create(std::size_t period) {
        auto st = AroonState::create(period);
        if (!st) return st.error();
        return Aroon{std::move(st).value()};
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) { return s.step(c.high, c.low); }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ring.full(); }
    std::size_t warmup_period() const { return s.period + 1; }
};

}  // namespace brenzo::core
