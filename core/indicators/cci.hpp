// Commodity channel index over typical prices: (tp - mean) / (0.015 * mean
// deviation). The window sum is re-summed exactly every `period` bars.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>

#include "core/indicators/oscillator_rows.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Computes the commodity channel index over a sliding window of typical prices, and a stochastic
// of that index over a second window. Both Cci and StochasticCci run cci_step_hlc on a CciState,
// whose ring holds the window while sum follows it by adding and subtracting. Update and batch
// advance the same state, so bars must arrive in time order, and reset is needed before an
// unrelated series.
struct CciState {
    Ring<double> tp_ring;
    std::size_t period = 20;
    double scale = 0.015;
    double sum = 0.0;
    std::size_t since_reseed = 0;

    CciState() = default;
    // The caller has validated n.
    explicit CciState(std::size_t n) : tp_ring(n), period(n) {}

    void reset() {
        tp_ring.clear();
        sum = 0.0;
        since_reseed = 0;
    }
};

inline Result<CciState> cci_state_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return CciState(period);
}

// Gives no value until the ring is full, though earlier bars still feed the sum. For example, with
// period 3 and typical prices 1, 2, 3 the mean is 2, the mean deviation 2/3, and the result (3 -
// 2) / (2/3 * 0.015) = 100.
[[gnu::always_inline]] inline std::optional<double> cci_step_hlc(CciState& s, double high, double low, double close) {
    const double tp = ((high + low) + close) / 3.0;
    if (s.tp_ring.full()) s.sum = s.sum - s.tp_ring.pop_front();
    s.tp_ring.push_back(tp);
    s.sum = s.sum + tp;
    // Rounding error from the running add and subtract lasts until the next re-sum; with period 3
    // that falls on bars 3, 6, 9.
    if (++s.since_reseed >= s.period) {
        double r = -0.0;
        for (std::size_t i = 0; i < s.tp_ring.size(); ++i) r = r + s.tp_ring[i];
        s.sum = r;
        s.since_reseed = 0;
    }
    if (!s.tp_ring.full()) return std::nullopt;
    const double n = static_cast<double>(s.period);
    const double mean = s.sum / n;
    double dev = -0.0;
    for (std::size_t i = 0; i < s.tp_ring.size(); ++i) dev = dev + std::fabs(s.tp_ring[i] - mean);
    const double md = dev / n;
    // A window without deviation would divide zero by zero, so it answers 0.
    if (md == 0.0) return 0.0;
    return (tp - mean) / (md * s.scale);
}

inline std::optional<double> cci_step(CciState& s, const Candle& c) { return cci_step_hlc(s, c.high, c.low, c.close); }

struct Cci {
    CciState s;

    static Result<Cci> create(std::size_t period) {
        auto r = cci_state_new(period);
        if (!r) return r.error();
        return Cci{std::move(r).value()};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return cci_step(s, c); }
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        return hlc_rows_scalar(cols, out, out_len, [&](double h, double l, double c) { return cci_step_hlc(s, h, l, c); });
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.tp_ring.full(); }
    std::size_t warmup_period() const { return s.period; }
    std::size_t period() const { return s.period; }
};

// Stochastic of the CCI over its own last `period` values.
struct StochasticCci {
    CciState cci;
    Ring<double> values;
    std::size_t period = 14;

    static Result<StochasticCci> create(std::size_t period) {
        auto r = cci_state_new(period);
        if (!r) return r.error();
        return StochasticCci{std::move(r).value(), Ring<double>(period), period};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const std::optional<double> cv = cci_step(cci, c);
        if (!cv) return std::nullopt;
        // Index values enter only once the first window is full, so this one starts filling at bar
        // `period`.
        if (values.full()) values.pop_front();
        values.push_back(*cv);
        if (!values.full()) return std::nullopt;
        double hi = -std::numeric_limits<double>::max();
        double lo = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double v = values[i];
            if (v > hi) hi = v;
            if (v < lo) lo = v;
        }
        // Equal extremes leave no range to divide by; the midpoint stands in.
        if (hi - lo == 0.0) return 50.0;
        return ((*cv - lo) / (hi - lo)) * 100.0;
    }
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        return candle_rows_scalar(hlc_columns(cols), out, out_len, [&](const Candle& c) { return update(c); });
    }
    void reset() {
        cci.reset();
        values.clear();
    }
    bool is_ready() const { return values.full(); }
    // The first index value comes at bar `period`, and period - 1 more fill the second ring: 14
    // gives 27.
    std::size_t warmup_period() const { return 2 * period - 1; }
};

}  // namespace brenzo::core
