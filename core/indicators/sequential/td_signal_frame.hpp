// The step frames of the TD bar signals: a rule over the current bar and the
// one (PreviousBarSignal) or two (TwoBarSignal) bars before it answers +1.0,
// -1.0 or 0.0; the bars before the first comparison answer nothing.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

// Rule::signal(current, previous) -> +1.0, -1.0 or 0.0.
template <class Rule>
struct PreviousBarSignal {
    std::optional<Candle> previous;
    std::optional<double> last;

    static Result<PreviousBarSignal> create() { return PreviousBarSignal{}; }
    std::optional<double> update(const Candle& c) {
        if (!previous) {
            previous = c;
            return std::nullopt;
        }
        const double s = Rule::signal(c, *previous);
        previous = c;
        last = s;
        return s;
    }
    void reset() {
        previous.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 2; }
};

// Rule::signal(current, p1, p2) with p1 the bar just before, p2 the one before it.
template <class Rule>
struct TwoBarSignal {
    std::optional<Candle> p1;
    std::optional<Candle> p2;
    std::optional<double> last;

    static Result<TwoBarSignal> create() { return TwoBarSignal{}; }
    std::optional<double> update(const Candle& c) {
        std::optional<double> s;
        if (p1 && p2) s = Rule::signal(c, *p1, *p2);
        p2 = p1;
        p1 = c;
        if (s) last = s;
        return s;
    }
    void reset() {
        p1.reset();
        p2.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 3; }
};

}  // namespace brenzo::core
