// The high-low index: the simple mean over `period` ticks of the record-high
// percentage H * 100 / (H + L) (0 when no member is flagged). A window of equal
// percentages, zeros after a stretch of records among them, answers that value.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/running_mean.hpp"
#include "core/inputs/cross_section.hpp"

namespace brenzo::core {

struct HighLowIndex {
    LevelMean mean;

    static Result<HighLowIndex> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return HighLowIndex{LevelMean(period)};
    }
    static double record_high_percent(const CrossSection& x) {
        const std::size_t total = x.new_highs + x.new_lows;
        return (as_float(x.new_highs) * 100.0) / as_float(total == 0 ? 1 : total);
    }
    std::optional<double> update(const CrossSection& x) { return mean.step(record_high_percent(x)); }
    void reset() { mean.reset(); }
    bool is_ready() const { return mean.ready(); }
    std::size_t warmup_period() const { return mean.period(); }
};

}  // namespace brenzo::core
