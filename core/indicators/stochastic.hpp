// Stochastic oscillator: %K places the close within the window's high-low
// range, %D is the simple mean of the last d values of %K. The window extremes
// come from two monotonic index queues, so a bar costs amortised O(1).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <tuple>

#include "core/indicators/oscillator_rows.hpp"
#include "core/indicators/sma.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// A bar index with the price it is ranked by.
struct RankedBar {
    std::uint64_t bar;
    double price;
};

// Double-ended queue of ranked bars with fixed storage.
class BarDeque {
public:
    BarDeque() = default;
    explicit BarDeque(std::size_t cap) : data_(new RankedBar[cap]), cap_(cap) {}
    BarDeque(const BarDeque& o) : data_(new RankedBar[o.cap_]), cap_(o.cap_), size_(o.size_) {
        for (std::size_t i = 0; i < size_; ++i) data_[i] = o[i];
    }
    BarDeque(BarDeque&&) noexcept = default;
    BarDeque& operator=(BarDeque&&) noexcept = default;

    bool empty() const { return size_ == 0; }
    const RankedBar& operator[](std::size_t i) const { return data_[wrap(head_ + i)]; }
    const RankedBar& front() const { return (*this)[0]; }
    const RankedBar& back() const { return (*this)[size_ - 1]; }
    void pop_front() {
        head_ = wrap(head_ + 1);
        --size_;
    }
    void pop_back() { --size_; }
    void push_back(RankedBar b) {
        BRZ_ASSERT(size_ < cap_, "bar queue is full");
        data_[wrap(head_ + size_)] = b;
        ++size_;
    }
    void clear() {
        head_ = 0;
        size_ = 0;
    }

private:
    std::size_t wrap(std::size_t i) const { return i >= cap_ ? i - cap_ : i; }
    std::unique_ptr<RankedBar[]> data_;
    std::size_t cap_ = 0;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

// Highest high and lowest low of the last `period` bars; ties go to the
// newest bar.
struct WindowExtremes {
    BarDeque max_q;
    BarDeque min_q;
    std::size_t period = 1;
    std::uint64_t bars = 0;

    WindowExtremes() = default;
    explicit WindowExtremes(std::size_t n) : max_q(n), min_q(n), period(n) {}

    void push(double high, double low) {
        const std::uint64_t i = bars++;
        const std::uint64_t lo = i + 1 >= period ? i + 1 - period : 0;
        while (!max_q.empty() && max_q.front().bar < lo) max_q.pop_front();
        while (!min_q.empty() && min_q.front().bar < lo) min_q.pop_front();
        while (!max_q.empty() && max_q.back().price <= high) max_q.pop_back();
        max_q.push_back({i, high});
        while (!min_q.empty() && min_q.back().price >= low) min_q.pop_back();
        min_q.push_back({i, low});
    }
    bool full() const { return bars >= period; }
    double highest() const { return max_q.front().price; }
    double lowest() const { return min_q.front().price; }
    void reset() {
        max_q.clear();
        min_q.clear();
        bars = 0;
    }
};

struct Stochastic {
    WindowExtremes window;
    RunningMean d_mean;
    std::size_t k_period = 14;
    std::size_t d_period = 3;

    static Result<Stochastic> create(std::size_t k, std::size_t d) {
        if (k == 0 || d == 0) return CoreError::period_zero();
        if (k > MAX_PERIOD || d > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        return Stochastic{WindowExtremes(k), RunningMean(d), k, d};
    }

    std::optional<std::array<double, 2>> update(const Candle& c) {
        window.push(c.high, c.low);
        if (!window.full()) return std::nullopt;
        const double hh = window.highest();
        const double ll = window.lowest();
        const double range = hh - ll;
        const double k = range == 0.0 ? 50.0 : ((c.close - ll) * 100.0) / range;
        const std::optional<double> d = d_mean.step(k);
        if (!d) return std::nullopt;
        return std::array<double, 2>{k, *d};
    }
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        return candle_rows_tuple<2>(hlc_columns(cols), out, out_len, [&](const Candle& c) { return update(c); });
    }
    void reset() {
        window.reset();
        d_mean.reset();
    }
    bool is_ready() const { return d_mean.ready(); }
    std::size_t warmup_period() const { return k_period + d_period - 1; }
    std::tuple<std::size_t, std::size_t> periods() const { return {k_period, d_period}; }
};

}  // namespace brenzo::core
