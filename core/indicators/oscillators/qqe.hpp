// Quantitative qualitative estimation: a smoothed RSI with a trailing line
// that ratchets along bands set by the doubly averaged change of the smoothed
// RSI.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/numeric.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct QqeBands {
    double long_band;
    double short_band;
    std::int8_t trend;
};

struct Qqe {
    RsiState rsi;
    std::optional<double> prev_rsi_ma;
    std::optional<QqeBands> bands;
    std::optional<std::array<double, 2>> output;
    ExponentialAverage rsi_ma_ema;
    ExponentialAverage atr_rsi_ema;
    ExponentialAverage ma_atr_rsi_ema;
    double factor = 4.236;
    std::size_t rsi_period = 14;
    std::size_t smoothing = 5;

    static Result<Qqe> create(std::size_t rp, std::size_t sm, double factor) {
        if (Status e = check_periods(rp, sm)) return *e;
        if (!(is_finite(factor) && factor > 0.0))
            return CoreError::invalid_period("QQE factor must be a finite positive value");
        auto r = rsi_new(rp);
        if (!r) return r.error();
        if (sm > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        const std::size_t atr = 2 * rp - 1;
        if (atr > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        Qqe q;
        q.rsi = std::move(r).value();
        q.rsi_ma_ema = ExponentialAverage(sm);
        q.atr_rsi_ema = ExponentialAverage(atr);
        q.ma_atr_rsi_ema = ExponentialAverage(atr);
        q.factor = factor;
        q.rsi_period = rp;
        q.smoothing = sm;
        return q;
    }
    std::optional<std::array<double, 2>> update(double x) {
        const std::optional<double> r = rsi_step(rsi, x);
        if (!r || !is_finite(*r)) return std::nullopt;
        const std::optional<double> ma = rsi_ma_ema.step(*r);
        if (!ma) return std::nullopt;
        const double rsi_ma = *ma;
        if (!prev_rsi_ma) {
            prev_rsi_ma = rsi_ma;
            return std::nullopt;
        }
        const double p = *prev_rsi_ma;
        const double delta = rsi_ma - p;
        prev_rsi_ma = rsi_ma;
        if (!is_finite(delta)) return std::nullopt;
        const std::optional<double> a = atr_rsi_ema.step(std::fabs(delta));
        if (!a || !is_finite(*a)) return std::nullopt;
        const std::optional<double> m = ma_atr_rsi_ema.step(*a);
        if (!m) return std::nullopt;
        const double dar = *m * factor;
        const double new_long = rsi_ma - dar;
        const double new_short = rsi_ma + dar;
        double trailing;
        if (!bands) {
            bands = QqeBands{new_long, new_short, 1};
            trailing = new_long;
        } else {
            const QqeBands b = *bands;
            const double L = b.long_band, S = b.short_band;
            const double lng = (p > L && rsi_ma > L) ? std::max(L, new_long) : new_long;
            const double sht = (p < S && rsi_ma < S) ? std::min(S, new_short) : new_short;
            std::int8_t trend = b.trend;
            if (p <= S && rsi_ma > S) trend = 1;
            else if (p >= L && rsi_ma < L) trend = -1;
            bands = QqeBands{lng, sht, trend};
            trailing = trend == 1 ? lng : sht;
        }
        output = std::array<double, 2>{rsi_ma, trailing};
        return output;
    }
    void reset() {
        rsi.reset();
        prev_rsi_ma.reset();
        bands.reset();
        output.reset();
        rsi_ma_ema.reset();
        atr_rsi_ema.reset();
        ma_atr_rsi_ema.reset();
    }
    bool is_ready() const { return output.has_value(); }
    std::size_t warmup_period() const { return 5 * rsi_period + smoothing - 3; }
};

}  // namespace brenzo::core
