// Test support for the candlestick patterns: a case is a run of bars (open,
// high, low, close) fed to a fresh pattern, the last one scored. Each run is
// exactly as long as the bars up to the first answer, so it also checks that
// every bar before the last answers nothing.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/candlestick/pattern_frame.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::testing {

struct PatternCase {
    const char* what;
    std::vector<core::Bar> bars;  // oldest first
    double expected;
};

inline core::Candle as_candle(const core::Bar& b) { return core::Candle{b.o, b.h, b.l, b.c, 0.0, 0}; }
inline std::optional<double> answer(double v) { return v; }
inline std::optional<double> answer(std::optional<double> v) { return v; }

// The same run seen from the other side: prices reflected about `axis`, so
// white and black, highs and lows swap; the expected sign flips.
inline PatternCase mirrored(const PatternCase& k, double axis) {
    PatternCase m{k.what, {}, k.expected == 0.0 ? 0.0 : -k.expected};
    for (const core::Bar& b : k.bars) m.bars.push_back(core::Bar{axis - b.o, axis - b.l, axis - b.h, axis - b.c});
    return m;
}

// The bar of the first answer: warmup_period, except for the patterns judged
// against a context window, whose warmup_period counts the context alone.
template <class P>
std::size_t first_answer_at(const P& p) {
    if constexpr (requires { P::context_length; })
        return P::context_length + 1;
    else
        return p.warmup_period();
}

template <class P>
void check_cases(const char* name, const P& fresh, const std::vector<PatternCase>& cases) {
    for (const PatternCase& k : cases) {
        const std::string where = std::string(name) + " / " + k.what;
        P p = fresh;
        if (k.bars.size() != first_answer_at(p)) {
            fail(__FILE__, __LINE__, where + ": run length is not the bar of the first answer");
            continue;
        }
        std::optional<double> last;
        for (std::size_t i = 0; i < k.bars.size(); ++i) {
            const core::Bar& b = k.bars[i];
            if (core::candle_check(b.o, b.h, b.l, b.c, 0.0)) fail(__FILE__, __LINE__, where + ": invalid candle");
            last = answer(p.update(as_candle(b)));
            if (i + 1 < k.bars.size() && (last || p.is_ready()))
                fail(__FILE__, __LINE__, where + ": answered before its last bar");
        }
        if (!last || !same_bits(*last, k.expected) || !p.is_ready())
            fail(__FILE__, __LINE__,
                 where + ": expected " + std::to_string(k.expected) + ", got " +
                     (last ? std::to_string(*last) : std::string("none")));
    }
}

template <class P>
void check_cases(const char* name, const std::vector<PatternCase>& cases) {
    check_cases(name, P::create().value(), cases);
}

// For a pattern whose two readings are mirror images: the cases as written and
// reflected about `axis` (prices chosen so that the reflection is exact).
template <class P>
void check_both_readings(const char* name, const std::vector<PatternCase>& cases, double axis) {
    std::vector<PatternCase> all = cases;
    for (const PatternCase& k : cases) all.push_back(mirrored(k, axis));
    check_cases<P>(name, all);
}

}  // namespace brenzo::testing
