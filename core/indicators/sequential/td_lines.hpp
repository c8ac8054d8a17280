// TDST setup lines: resistance at the highest high of a buy setup that has
// reached its target, support at the lowest low of a sell setup that has; NaN
// for a line not yet set.
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/indicators/sequential/td_count.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TdLines {
    static constexpr double INF = std::numeric_limits<double>::infinity();

    std::optional<double> resistance;
    std::optional<double> support;
    SetupMachine machine;
    double running_high = -INF;  // of the buy setup now running
    double running_low = INF;    // of the sell setup now running
    bool ready = false;

    static Result<TdLines> create(std::size_t lookback, std::size_t target) {
        Result<SetupMachine> m = level_setup_machine(lookback, target);
        if (!m) return m.error();
        TdLines s;
        s.machine = std::move(m).value();
        return s;
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<SetupBar> bar = machine.step(c.close);
        if (!bar) return std::nullopt;
        switch (bar->side) {
            case SetupSide::Buy:
                running_high = bar->before == 0 || c.high > running_high ? c.high : running_high;
                running_low = INF;
                if (bar->complete) resistance = running_high;
                break;
            case SetupSide::Sell:
                running_low = bar->before == 0 || c.low < running_low ? c.low : running_low;
                running_high = -INF;
                if (bar->complete) support = running_low;
                break;
            case SetupSide::Equal:
                running_high = -INF;
                running_low = INF;
                break;
        }
        return level_pair(resistance, support, ready);
    }
    void reset() {
        resistance.reset();
        support.reset();
        machine.reset();
        running_high = -INF;
        running_low = INF;
        ready = false;
    }
    bool is_ready() const { return ready; }
    // Not the index of the first value: the candles stored before a setup
    // can count, plus one. The first line comes with the first setup reaching
    // its target, on bar lookback + target at the earliest.
    std::size_t warmup_period() const { return machine.lookback + 1; }
};

}  // namespace brenzo::core
