// TD setup: the signed setup count of every bar against the close `lookback`
// bars earlier (positive buy, negative sell, +0.0 after an equal close).
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/sequential/td_count.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TdSetup {
    std::optional<double> last;
    SetupMachine machine;

    static Result<TdSetup> create(std::size_t lookback, std::size_t target) {
        Result<SetupMachine> m = SetupMachine::create(lookback, target);
        if (!m) return m.error();
        return TdSetup{std::nullopt, std::move(m).value()};
    }
    std::optional<double> update(const Candle& c) {
        if (!machine.step(c.close)) return std::nullopt;
        last = machine.count.value();
        return last;
    }
    void reset() {
        machine.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return machine.lookback + 1; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
