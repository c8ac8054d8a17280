// MACD on volume-weighted averages of the close: fast minus slow VWMA, an
// exponential signal line of that and the histogram between them. A MACD that
// is not finite (overflowing sums) is skipped by the signal line.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/indicators/moving_averages/vwma.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct VolumeWeightedMacd {
    VwmaState fast_average;
    VwmaState slow_average;
    std::optional<std::array<double, 3>> last;
    ExponentialAverage signal_line;

    static Result<VolumeWeightedMacd> create(std::size_t fast, std::size_t slow, std::size_t signal) {
        if (Status e = check_periods(fast, slow, signal)) return *e;
        if (fast >= slow) return CoreError::invalid_period("fast period must be strictly less than slow period");
        if (Status e = check_period(slow)) return *e;
        if (Status e = check_period(signal)) return *e;
        return VolumeWeightedMacd{VwmaState(fast), VwmaState(slow), std::nullopt, ExponentialAverage(signal)};
    }
    // With `runs` false, for a close that is not the one before (vwma_advance).
    template <bool runs = true>
    [[gnu::always_inline]] std::optional<std::array<double, 3>> step(double close, double volume) {
        const std::optional<double> f = vwma_advance<runs>(fast_average, close, volume);
        const std::optional<double> s = vwma_advance<runs>(slow_average, close, volume);
        if (!f || !s) return std::nullopt;
        const double macd = *f - *s;
        if (!is_finite(macd)) return std::nullopt;
        const std::optional<double> sig = signal_line.step(macd);
        if (!sig) return std::nullopt;
        last = std::array<double, 3>{macd, *sig, macd - *sig};
        return last;
    }
    std::optional<std::array<double, 3>> update(const Candle& c) { return step(c.close, c.volume); }
    // Columns close, volume of equal length, three values a row; stops at
    // the first invalid row with its error, after the rows before it. A
    // block the vector pass vouches for (valid rows, no close equal to the
    // one before) leaves the averages' runs of equal prices out of its rows.
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(3 * n, out_len);
        const double *p = cols[0].data(), *v = cols[1].data();
        constexpr std::size_t BLOCK = 2048;
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
            // Both averages take every close, so their runs end alike.
            if (plain_close_volume_block(p + from, v + from, to - from, fast_average.equal.last)) {
                VolumeWeightedMacd t = std::move(*this);  // a local stays in registers
                for (std::size_t i = from; i < to; ++i) put_answer(out + 3 * i, t.step<false>(p[i], v[i]));
                plain_run(t.fast_average, p[to - 1]);
                plain_run(t.slow_average, p[to - 1]);
                *this = std::move(t);
                continue;
            }
            for (std::size_t i = from; i < to; ++i) {
                if (Status e = candle_check(p[i], p[i], p[i], p[i], v[i])) return e;
                put_answer(out + 3 * i, step(p[i], v[i]));
            }
        }
        return std::nullopt;
    }
    void reset() {
        fast_average.reset();
        slow_average.reset();
        last.reset();
        signal_line.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return slow_average.period + signal_line.period - 1; }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const {
        return {fast_average.period, slow_average.period, signal_line.period};
    }
};

}  // namespace brenzo::core
