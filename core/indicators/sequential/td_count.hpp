// The TD setup count and the setup/countdown engine, shared by every class
// that counts. TDSetup, TDLines and TDRiskLevel run the setup count on their
// closes (SetupMachine); TDSequential, TDCountdown and TDCombo run the engine
// on whole candles (CountdownEngine), each with its countdown rule.
#pragma once
#include <cmath>
#include <cstddef>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// A lookback of the largest machine word has no lookback + 1 window.
inline constexpr const char* TD_LOOKBACK_TOO_LARGE = "TD lookback + 1 exceeds the largest supported window";

enum class SetupSide : std::uint8_t { Equal, Buy, Sell };

// What one compared bar did to the setup count.
struct SetupBar {
    SetupSide side;
    std::size_t before;  // the count of the bar's side before the bar (0 for an equal close)
    bool complete;       // the bar's side stands at its target (reached now or earlier)
};

// Closes below (buy) or above (sell) their comparison close, in a row,
// saturating at `target`; a bar on the other side restarts the count on that
// side at 1, an equal close ends both.
struct SetupCount {
    std::size_t target = 9;
    std::size_t buy = 0;
    std::size_t sell = 0;

    SetupBar step(double close, double compare) {
        if (close < compare) {
            const std::size_t before = buy;
            if (buy < target) ++buy;
            sell = 0;
            return {SetupSide::Buy, before, buy == target};
        }
        if (close > compare) {
            const std::size_t before = sell;
            if (sell < target) ++sell;
            buy = 0;
            return {SetupSide::Sell, before, sell == target};
        }
        buy = 0;
        sell = 0;
        return {SetupSide::Equal, 0, false};
    }
    // +buy, -sell, or +0.0 while neither runs.
    double value() const {
        if (buy != 0) return static_cast<double>(buy);
        if (sell != 0) return -static_cast<double>(sell);
        return 0.0;
    }
    void reset() {
        buy = 0;
        sell = 0;
    }
};

// The setup count on a close series: the closes of the last lookback + 1 bars
// and the counts.
struct SetupMachine {
    Ring<double> closes;
    std::size_t lookback = 4;
    SetupCount count;

    static Result<SetupMachine> create(std::size_t lookback, std::size_t target) {
        if (Status e = check_periods(lookback, target)) return *e;
        if (lookback == std::numeric_limits<std::size_t>::max())
            return CoreError::invalid_period(TD_LOOKBACK_TOO_LARGE);
        if (Status e = check_window_limits(lookback)) return *e;
        return SetupMachine{Ring<double>(lookback + 1), lookback, SetupCount{target}};
    }
    // Stores the close; answers what it did to the count once a close
    // `lookback` bars earlier exists.
    std::optional<SetupBar> step(double close) {
        if (closes.size() > lookback) closes.pop_front();
        if (closes.size() < lookback) {
            closes.push_back(close);
            return std::nullopt;
        }
        const double compare = closes.front();
        closes.push_back(close);
        return count.step(close, compare);
    }
    void reset() {
        closes.clear();
        count.reset();
    }
};

// The setup count of the level classes (TDLines, TDRiskLevel), whose first
// value comes on bar lookback + target at the earliest: that index must fit.
inline constexpr const char* TD_LEVEL_WARMUP_TOO_LARGE = "TD lookback + target exceeds the largest supported count";
inline Result<SetupMachine> level_setup_machine(std::size_t lookback, std::size_t target) {
    if (Status e = check_periods(lookback, target)) return *e;
    if (target > std::numeric_limits<std::size_t>::max() - lookback)
        return CoreError::invalid_period(TD_LEVEL_WARMUP_TOO_LARGE);
    return SetupMachine::create(lookback, target);
}

// The answer of a level class: its two levels, NaN for one not yet set, or
// nothing while neither exists; `ready` is set by the first answer.
inline std::optional<std::array<double, 2>> level_pair(const std::optional<double>& a,
                                                       const std::optional<double>& b, bool& ready) {
    if (!a && !b) return std::nullopt;
    ready = true;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    return std::array<double, 2>{a.value_or(nan), b.value_or(nan)};
}

enum class CountdownPhase : std::uint8_t { None = 0, Buy = 1, Sell = 2 };

// The candles a countdown bar is tested against.
struct CountdownBars {
    const Candle& countdown;  // countdown_lookback bars back
    const Candle& previous;   // one bar back
};

// The sequential countdown bar: close at or below the low (buy) or at or above
// the high (sell) of the countdown candle; the final count also needs the low
// (high) at or beyond the close stored when the count reached target - 5.
struct ReferenceCloseRule {
    double reference_close = std::numeric_limits<double>::quiet_NaN();

    bool buy_bar(const Candle& c, const CountdownBars& b, std::size_t count, std::size_t target) const {
        return c.close <= b.countdown.low &&
               (count + 1 < target || std::isnan(reference_close) || c.low <= reference_close);
    }
    bool sell_bar(const Candle& c, const CountdownBars& b, std::size_t count, std::size_t target) const {
        return c.close >= b.countdown.high &&
               (count + 1 < target || std::isnan(reference_close) || c.high >= reference_close);
    }
    // With a target of 5 or less there is no target - 5 count to store at.
    void counted(const Candle& c, std::size_t count, std::size_t target) {
        if (target > 5 && count == target - 5) reference_close = c.close;
    }
    void clear() { reference_close = std::numeric_limits<double>::quiet_NaN(); }
};

// The combo countdown bar: the close test of the sequential bar plus a close
// beyond the previous close and a low (high) at or beyond the previous one.
struct ComboRule {
    bool buy_bar(const Candle& c, const CountdownBars& b, std::size_t, std::size_t) const {
        return c.close < b.previous.close && c.close <= b.countdown.low && c.low <= b.previous.low;
    }
    bool sell_bar(const Candle& c, const CountdownBars& b, std::size_t, std::size_t) const {
        return c.close > b.previous.close && c.close >= b.countdown.high && c.high >= b.previous.high;
    }
    void counted(const Candle&, std::size_t, std::size_t) {}
    void clear() {}
};

// The setup/countdown engine: the setup count on the ring's candles, a
// countdown armed in the direction of each completed setup (a completed setup
// of the other direction starts it over), counted by `Rule` up to its target.
template <class Rule>
struct CountdownEngine {
    Ring<Candle> ring;  // the last m + 1 candles, oldest first
    std::size_t setup_lookback = 4;
    std::size_t countdown_lookback = 2;
    std::size_t span = 4;  // m = max(setup_lookback, countdown_lookback)
    SetupCount setup;
    std::size_t countdown_target = 13;
    std::size_t buy_countdown = 0;
    std::size_t sell_countdown = 0;
    Rule rule;
    bool ready = false;
    CountdownPhase phase = CountdownPhase::None;

    static Result<CountdownEngine> create(std::size_t setup_lookback, std::size_t setup_target,
                                          std::size_t countdown_lookback, std::size_t countdown_target) {
        if (Status e = check_periods(setup_lookback, setup_target, countdown_lookback, countdown_target)) return *e;
        const std::size_t m = setup_lookback > countdown_lookback ? setup_lookback : countdown_lookback;
        if (m == std::numeric_limits<std::size_t>::max()) return CoreError::invalid_period(TD_LOOKBACK_TOO_LARGE);
        if (Status e = check_window_limits(m)) return *e;
        CountdownEngine e;
        e.ring = Ring<Candle>(m + 1);
        e.setup_lookback = setup_lookback;
        e.countdown_lookback = countdown_lookback;
        e.span = m;
        e.setup = SetupCount{setup_target};
        e.countdown_target = countdown_target;
        return e;
    }

    // One candle; false while the first m candles are only stored.
    bool step(const Candle& c) {
        if (ring.size() > span) ring.pop_front();
        if (ring.size() < span) {
            ring.push_back(c);
            return false;
        }
        const CountdownBars bars{ring[span - countdown_lookback], ring[span - 1]};
        setup.step(c.close, ring[span - setup_lookback].close);
        if (setup.buy == setup.target) enter(CountdownPhase::Buy);
        else if (setup.sell == setup.target) enter(CountdownPhase::Sell);
        if (phase == CountdownPhase::Buy) {
            if (buy_countdown < countdown_target && rule.buy_bar(c, bars, buy_countdown, countdown_target))
                rule.counted(c, ++buy_countdown, countdown_target);
        } else if (phase == CountdownPhase::Sell) {
            if (sell_countdown < countdown_target && rule.sell_bar(c, bars, sell_countdown, countdown_target))
                rule.counted(c, ++sell_countdown, countdown_target);
        }
        ring.push_back(c);
        ready = true;
        return true;
    }

    double setup_value() const { return setup.value(); }
    // +buy count, -sell count (-0.0 while the sell count is 0), +0.0 with no phase.
    double countdown_value() const {
        switch (phase) {
            case CountdownPhase::Buy: return static_cast<double>(buy_countdown);
            case CountdownPhase::Sell: return -static_cast<double>(sell_countdown);
            default: return 0.0;
        }
    }
    double direction() const {
        switch (phase) {
            case CountdownPhase::Buy: return 1.0;
            case CountdownPhase::Sell: return -1.0;
            default: return 0.0;
        }
    }
    void reset() {
        ring.clear();
        setup.reset();
        buy_countdown = 0;
        sell_countdown = 0;
        rule.clear();
        ready = false;
        phase = CountdownPhase::None;
    }
    std::size_t warmup_period() const { return span + 1; }

private:
    // A completed setup: the countdown starts over unless it already runs this way.
    void enter(CountdownPhase p) {
        if (phase != p) {
            buy_countdown = 0;
            sell_countdown = 0;
            rule.clear();
        }
        phase = p;
    }
};

// A class over the engine: Answer::of(engine) is what a compared bar answers.
template <class Rule, class Answer>
struct EngineClass {
    CountdownEngine<Rule> engine;

    static Result<EngineClass> create(std::size_t setup_lookback, std::size_t setup_target,
                                      std::size_t countdown_lookback, std::size_t countdown_target) {
        auto e = CountdownEngine<Rule>::create(setup_lookback, setup_target, countdown_lookback, countdown_target);
        if (!e) return e.error();
        return EngineClass{std::move(e).value()};
    }
    auto update(const Candle& c) -> std::optional<decltype(Answer::of(engine))> {
        if (!engine.step(c)) return std::nullopt;
        return Answer::of(engine);
    }
    void reset() { engine.reset(); }
    bool is_ready() const { return engine.ready; }
    std::size_t warmup_period() const { return engine.warmup_period(); }
};

// The signed countdown alone (TDCountdown, TDCombo).
struct CountdownAnswer {
    template <class Engine>
    static double of(const Engine& e) {
        return e.countdown_value();
    }
};

}  // namespace brenzo::core
