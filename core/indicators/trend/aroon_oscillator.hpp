// AroonOscillator: Aroon up less Aroon down.
#pragma once
#include "core/indicators/trend/aroon.hpp"

namespace brenzo::core {

struct AroonOscillator {
    // The latest difference, kept for value() and is_ready(); empty until the window first holds
    // period + 1 bars.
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
        // Ranges from -100 to 100. With period 4, a high on the newest bar (100) and a low one
        // place after the oldest (25) give 75.
        last = (*v)[0] - (*v)[1];
        return last;
    }
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        // The count grows with every row applied, so comparing it afterwards tells whether the
        // batch changed the window; an empty batch leaves last alone.
        const std::size_t before = s.count;
        const Status e = s.batch(
            cols[0].data(), cols[1].data(), n, [&](std::size_t i, double up, double down) { out[i] = up - down; },
            [&](std::size_t i) { out[i] = NO_VALUE; });
        // The last value is the one of the window the rows applied leave.
        if (s.count != before && s.ring.full()) {
            const std::array<double, 2> v = s.answer();
            last = v[0] - v[1];
        }
        // Returned after last is refreshed, because rows applied before a bad one stay in the
        // window and value() must match them.
        return e;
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
