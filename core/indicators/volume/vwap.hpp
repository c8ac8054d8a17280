// Volume-weighted average price of the typical price over every bar since
// construction or reset. VwapSums is the cumulative pair AnchoredVWAP restarts.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/indicators/volume/money_flow.hpp"
#include "core/indicators/volume/volume_columns.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct VwapSums {
    double price_volume = 0.0;
    double volume = 0.0;
    bool has_value = false;
    OnePrice weighted;  // the typical prices of the bars with volume

    // Both sums advance on every bar; no value while the volume sum is 0.
    // Bars with volume of one typical price answer it (the rounded sums of
    // its price-volumes need not divide back to it); a bar without volume
    // has no weight, whatever its price.
    [[gnu::always_inline]] std::optional<double> add(const Candle& c) {
        // typical_price, its one-price select a branch the rows predict.
        double tp = ((c.high + c.low) + c.close) / 3.0;
        if (c.high == c.low) [[unlikely]] tp = c.close;
        price_volume = tp * c.volume + price_volume;
        volume = c.volume + volume;
        // Two prices have come, so a bar with volume has and has answered:
        // volumes are never negative, so the volume sum stays positive.
        if (weighted.mixed) [[likely]] return price_volume / volume;
        return until_mixed(tp, c.volume);
    }
    // Rows of high, low, close, volume columns; stops at the first invalid
    // row with its error, after the rows before it. A block the vector pass
    // vouches for (valid rows) takes typical_price's select on each row, and
    // once two prices have come it needs no one-price tracking: the rows are
    // the plain sums and their quotient.
    Status columns(const double* h, const double* l, const double* c, const double* v, std::size_t n,
                   double* out) {
        constexpr std::size_t BLOCK = 2048;
        for (std::size_t from = 0; from < n; from += BLOCK) {
            const std::size_t to = n - from < BLOCK ? n : from + BLOCK;
            std::size_t i = from;
            if (valid_hlcv_block(h + from, l + from, c + from, v + from, to - from)) {
                for (; i < to && !weighted.mixed; ++i) put(out + i, add(Candle{c[i], h[i], l[i], c[i], v[i], 0}));
                double pv = price_volume, vol = volume;
                for (; i < to; ++i) {
                    const double tp = typical_price(h[i], l[i], c[i]);
                    pv = tp * v[i] + pv;
                    vol = v[i] + vol;
                    out[i] = pv / vol;  // mixed: a bar with volume has come, so vol > 0
                }
                price_volume = pv;
                volume = vol;
                continue;
            }
            for (; i < to; ++i) {
                if (Status e = candle_check(c[i], h[i], l[i], c[i], v[i])) return e;
                put(out + i, add(Candle{c[i], h[i], l[i], c[i], v[i], 0}));
            }
        }
        return std::nullopt;
    }

private:
    // add's rows until two prices have come.
    std::optional<double> until_mixed(double tp, double v) {
        weighted.take(tp, v);
        if (volume == 0.0) return std::nullopt;
        has_value = true;
        return weighted.mixed ? price_volume / volume : weighted.level;
    }
    static void put(double* row, const std::optional<double>& x) { *row = x ? *x : NO_VALUE; }
};

struct Vwap {
    VwapSums sums;

    static Result<Vwap> create() { return Vwap{}; }
    std::optional<double> update(const Candle& c) { return sums.add(c); }
    // Columns high, low, close, volume of equal length.
    Status batch(const std::array<std::span<const double>, 4>& cols, double* out, std::size_t out_len) {
        assert_batch_lengths(cols[0].size(), out_len);
        return sums.columns(cols[0].data(), cols[1].data(), cols[2].data(), cols[3].data(), out_len, out);
    }
    void reset() { sums = VwapSums{}; }
    bool is_ready() const { return sums.has_value; }
    std::size_t warmup_period() const { return 1; }
};

}  // namespace brenzo::core
