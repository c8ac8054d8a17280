// Aroon: how recently the highest high and lowest low of the last period + 1
// bars occurred, 0 (oldest bar) to 100 (newest). Ties go to the newest bar.
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>

#include "core/indicators/trend_rows.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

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

    void rescan() {
        const std::size_t first = count - ring.size();
        hh = -std::numeric_limits<double>::infinity();
        ll = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Bar& b = ring[i];
            if (hh <= b.high) {
                hh = b.high;
                hh_at = first + i;
            }
            if (b.low <= ll) {
                ll = b.low;
                ll_at = first + i;
            }
        }
    }

    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double high, double low) {
        if (ring.full()) ring.pop_front();
        ring.push_back({high, low});
        ++count;
        const std::size_t first = count - ring.size();
        if (ring.size() == 1 || hh_at < first || ll_at < first) {
            rescan();
        } else {
            if (hh <= high) {
                hh = high;
                hh_at = count - 1;
            }
            if (low <= ll) {
                ll = low;
                ll_at = count - 1;
            }
        }
        if (!ring.full()) return std::nullopt;
        const double p = static_cast<double>(period);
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
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t len) {
        return trend_rows::hl<2>(cols, out, len, [&](const Candle& c) { return s.step(c.high, c.low); });
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ring.full(); }
    std::size_t warmup_period() const { return s.period + 1; }
};

struct AroonOscillator {
    std::optional<double> last;
    AroonState s;

    static Result<AroonOscillator> create(std::size_t period) {
        auto st = AroonState::create(period);
        if (!st) return st.error();
        AroonOscillator o;
        o.s = std::move(st).value();
        return o;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return step(c.high, c.low); }
    [[gnu::always_inline]] std::optional<double> step(double h, double l) {
        auto v = s.step(h, l);
        if (!v) return std::nullopt;
        last = (*v)[0] - (*v)[1];
        return last;
    }
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t len) {
        return trend_rows::hl<1>(cols, out, len, [&](const Candle& c) { return step(c.high, c.low); });
    }
    void reset() {
        s.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return s.period + 1; }
    std::size_t period() const { return s.period; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
