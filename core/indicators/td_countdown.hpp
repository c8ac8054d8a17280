// TD Countdown: the signed countdown of the sequential setup/countdown engine
// alone.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/td_count.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Holds no state beside the engine, so readiness, warm-up and reset are wholly the engine's.
struct TdCountdown {
    CountdownEngine<ReferenceCloseRule> engine;

    static Result<TdCountdown> create(std::size_t setup_lookback, std::size_t setup_target,
                                      std::size_t countdown_lookback, std::size_t countdown_target) {
        auto e = CountdownEngine<ReferenceCloseRule>::create(setup_lookback, setup_target, countdown_lookback,
                                                             countdown_target);
        // The engine's factory judges all four parameters; its error is passed on unchanged, and
        // the value may be taken only after this test.
        if (!e) return e.error();
        return TdCountdown{std::move(e).value()};
    }
    std::optional<double> update(const Candle& c) {
        // The step must come first: it advances the engine, and the countdown is read from the
        // state it leaves. A false answer gives no value.
        if (!engine.step(c)) return std::nullopt;
        return engine.countdown_value();
    }
    void reset() { engine.reset(); }
    bool is_ready() const { return engine.ready; }
    std::size_t warmup_period() const { return engine.warmup_period(); }
};

}  // namespace brenzo::core
