// TD risk levels: the lowest low of a buy setup that has reached its target
// minus the true range of the bar that made it (buy risk), and the highest
// high of a sell setup that has plus that bar's true range (sell risk); NaN
// for a level not yet set.
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/indicators/sequential/td_count.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TdRiskLevel {
    // The extreme bar of a running setup: its low (high) and its true range.
    struct Extreme {
        double price;
        double true_range;
    };

    std::optional<double> previous_close;
    std::optional<Extreme> buy_extreme;
    std::optional<Extreme> sell_extreme;
    std::optional<double> buy_risk;
    std::optional<double> sell_risk;
    SetupMachine machine;
    bool ready = false;

    static Result<TdRiskLevel> create(std::size_t lookback, std::size_t target) {
        Result<SetupMachine> m = level_setup_machine(lookback, target);
        if (!m) return m.error();
        TdRiskLevel s;
        s.machine = std::move(m).value();
        return s;
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const double tr = true_range(c.high, c.low, previous_close);
        const std::optional<SetupBar> bar = machine.step(c.close);
        previous_close = c.close;
        if (!bar) return std::nullopt;
        switch (bar->side) {
            case SetupSide::Buy:
                // An equal later low leaves the earlier bar and its true range.
                if (!buy_extreme || c.low < buy_extreme->price) buy_extreme = Extreme{c.low, tr};
                sell_extreme.reset();
                if (bar->complete) buy_risk = buy_extreme->price - buy_extreme->true_range;
                break;
            case SetupSide::Sell:
                if (!sell_extreme || c.high > sell_extreme->price) sell_extreme = Extreme{c.high, tr};
                buy_extreme.reset();
                if (bar->complete) sell_risk = sell_extreme->price + sell_extreme->true_range;
                break;
            case SetupSide::Equal:
                buy_extreme.reset();
                sell_extreme.reset();
                break;
        }
        return level_pair(buy_risk, sell_risk, ready);
    }
    void reset() {
        previous_close.reset();
        buy_extreme.reset();
        sell_extreme.reset();
        buy_risk.reset();
        sell_risk.reset();
        machine.reset();
        ready = false;
    }
    bool is_ready() const { return ready; }
    // Not the index of the first value: the candles stored before a setup
    // can count, plus one. The first level comes with the first setup reaching
    // its target, on bar lookback + target at the earliest.
    std::size_t warmup_period() const { return machine.lookback + 1; }
};

}  // namespace brenzo::core
