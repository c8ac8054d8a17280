// Time-based stop: an exit by elapsed time. It counts the bars since
// construction or reset and answers the progress towards `max_bars`, the
// count over the limit capped at 1.0. Candles are validated, no price is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/ohlcv.hpp"

namespace brenzo::core {

struct TimeBasedStop {
    std::optional<double> progress;
    std::size_t max_bars_ = 5;
    std::uint64_t bars = 0;  // keeps counting past the limit

    static Result<TimeBasedStop> create(std::size_t max_bars) {
        if (Status e = check_period(max_bars)) return *e;
        return TimeBasedStop{std::nullopt, max_bars, 0};
    }
    double update(const Candle&) {
        ++bars;
        const double p = static_cast<double>(bars) / static_cast<double>(max_bars_);
        progress = p < 1.0 ? p : 1.0;
        return *progress;
    }
    void reset() {
        progress.reset();
        bars = 0;
    }
    bool is_ready() const { return progress.has_value(); }
    std::size_t warmup_period() const { return 1; }
    std::size_t max_bars() const { return max_bars_; }
};

}  // namespace brenzo::core
