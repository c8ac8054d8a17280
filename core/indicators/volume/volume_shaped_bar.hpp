// A bar reshaped by its volume (Equivolume, CandleVolume): a first output of
// the bar's prices and its width, the volume over the simple mean of the last
// `period` volumes (0.0 when that mean is not positive).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/running_mean.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// Shape::first(candle) answers the first output; Shape::bar(a, b, volume)
// is the candle of a row of the class's two price columns and its volume,
// and Shape::block_ok(a, b, volume, m) a vector pass answering whether rows
// [0, m) surely are valid such candles.
template <class Shape>
struct VolumeShapedBar {
    std::optional<std::array<double, 2>> last;
    RunningMean volume_mean;

    static Result<VolumeShapedBar> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return VolumeShapedBar{std::nullopt, RunningMean(period)};
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        const std::optional<double> mean = volume_mean.step(c.volume);
        if (!mean) return std::nullopt;
        const double width = *mean > 0.0 ? c.volume / *mean : 0.0;
        last = std::array<double, 2>{Shape::first(c), width};
        return last;
    }
    // Columns a, b (the shape's prices) and volume; two values a row. A
    // block the vector pass vouches for takes the mean's steps in locals;
    // any other block goes row by row, so the first bad row ends the batch
    // with its error after the rows before it.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(2 * n, out_len);
        const double *a = cols[0].data(), *b = cols[1].data(), *v = cols[2].data();
        constexpr std::size_t BLOCK = 512;
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
            if (!Shape::block_ok(a + from, b + from, v + from, to - from)) {
                for (std::size_t i = from; i < to; ++i) {
                    const Candle k = Shape::bar(a[i], b[i], v[i]);
                    if (Status e = candle_check(k.open, k.high, k.low, k.close, k.volume)) return e;
                    const std::optional<std::array<double, 2>> r = update(k);
                    out[2 * i] = r ? (*r)[0] : NO_VALUE;
                    out[2 * i + 1] = r ? (*r)[1] : NO_VALUE;
                }
                continue;
            }
            double* const rows = out + 2 * from;
            const double *ab = a + from, *bb = b + from, *vb = v + from;
            std::array<double, 2> newest{};
            bool answered = false;
            volume_mean.steps(
                vb, to - from,
                [&](std::size_t j, double mean) {
                    newest = {Shape::first(Shape::bar(ab[j], bb[j], vb[j])), mean > 0.0 ? vb[j] / mean : 0.0};
                    rows[2 * j] = newest[0];
                    rows[2 * j + 1] = newest[1];
                    answered = true;
                },
                [&](std::size_t j) { rows[2 * j] = rows[2 * j + 1] = NO_VALUE; });
            if (answered) last = newest;
        }
        return std::nullopt;
    }
    void reset() {
        last.reset();
        volume_mean.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return volume_mean.period; }
};

}  // namespace brenzo::core
