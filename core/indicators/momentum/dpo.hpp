// Detrended price oscillator: the input k = n / 2 + 1 bars back minus the
// simple mean of the last n inputs, with its own running sum.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Dpo {
    std::uint64_t has_value = 0;
    double value_ = 0.0;
    Ring<double> window;  // the last g finite inputs
    std::size_t period_, shift_, capacity;
    double sum = 0.0;
    std::size_t counter = 0;
    LevelRun equal;  // a window of equal inputs has their value as its mean

    static Result<Dpo> create(std::size_t period);
    std::optional<double> update(double x);
    [[gnu::cold, gnu::noinline]] std::optional<double> burst_update(double x);
    [[gnu::always_inline]] std::optional<double> finite_update(double x);
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    void resum();
    void reset() {
        window.clear();
        has_value = 0;
        sum = 0.0;
        counter = 0;
        equal.reset();
    }
    bool is_ready() const { return has_value != 0; }
    std::size_t warmup_period() const { return capacity; }
    std::size_t period() const { return period_; }
    std::size_t shift() const { return shift_; }
    std::optional<double> value() const { return has_value ? std::optional<double>(value_) : std::nullopt; }
};

}  // namespace brenzo::core
