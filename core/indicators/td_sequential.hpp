// TD Sequential: (setup, countdown, direction) of the setup/countdown engine
// with the reference-close qualified countdown.
#pragma once
#include <array>
#include <cstddef>
#include <optional>

#include "core/indicators/td_count.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Wraps the same engine type as TdCountdown but answers three readings of it, so one instance
// serves where setup and direction are needed beside the countdown.
struct TdSequential {
    CountdownEngine<ReferenceCloseRule> engine;

    static Result<TdSequential> create(std::size_t setup_lookback, std::size_t setup_target,
                                       std::size_t countdown_lookback, std::size_t countdown_target) {
        auto e = CountdownEngine<ReferenceCloseRule>::create(setup_lookback, setup_target, countdown_lookback,
                                                             countdown_target);
        // A rejected parameter ends here with the engine's own error, before the result is moved
        // from.
        if (!e) return e.error();
        return TdSequential{std::move(e).value()};
    }
    std::optional<std::array<double, 3>> update(const Candle& c) {
        if (!engine.step(c)) return std::nullopt;
        // All three are read after one step, so they describe the same candle. The order is fixed
        // for callers: index 0 setup, 1 countdown, 2 direction.
        return std::array<double, 3>{engine.setup_value(), engine.countdown_value(), engine.direction()};
    }
    void reset() { engine.reset(); }
    bool is_ready() const { return engine.ready; }
    std::size_t warmup_period() const { return engine.warmup_period(); }
};

}  // namespace brenzo::core
