// Williams accumulation/distribution oscillator: the Williams line minus the
// simple mean of its last 13 values. A line that is no longer finite is
// ignored by the mean, so it answers nothing from then on until reset.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/indicators/volume/williams_ad_line.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

struct AdOscillator {
    static constexpr std::size_t WINDOW = 13;

    WilliamsAdLine line;
    std::optional<double> last_value;
    RunningMean line_mean{WINDOW};

    static Result<AdOscillator> create() { return AdOscillator{}; }
    std::optional<double> update(const Candle& c) {
        std::optional<double> l = line.step(c.high, c.low, c.close);
        if (!l) return std::nullopt;
        std::optional<double> m = line_mean.step(*l);
        if (!m) return std::nullopt;
        last_value = *l - *m;
        return last_value;
    }
    // Rows [i, end) of the columns high, low, close without their checks
    // (the frame puts the state back and redoes the block where this answers
    // false): the line into out, and the mean's steps over it in locals.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                        double* out) {
        bool ok = true;
        if (i < end && !line.prev_close) {
            ok &= hlc_row_ok(h[i], l[i], c[i]);
            line.step(h[i], l[i], c[i]);
            out[i++] = NO_VALUE;
        }
        if (i == end) return ok;
        WilliamsAdLine w = line;
        for (std::size_t k = i; k < end; ++k) {
            ok &= hlc_row_ok(h[k], l[k], c[k]);
            out[k] = *w.step(h[k], l[k], c[k]);
        }
        line = w;
        double* const rows = out + i;
        double last = 0.0;
        bool answered = false;
        line_mean.steps(
            rows, end - i,
            [&](std::size_t j, double m) {
                rows[j] = last = rows[j] - m;
                answered = true;
            },
            [&](std::size_t j) { rows[j] = NO_VALUE; });
        if (answered) last_value = last;
        return ok;
    }
    void reset() {
        line.reset();
        last_value.reset();
        line_mean.reset();
    }
    bool is_ready() const { return last_value.has_value(); }
    std::size_t warmup_period() const { return WINDOW + 1; }
};

}  // namespace brenzo::core
