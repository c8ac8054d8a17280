// Quantitative qualitative estimation: a smoothed RSI with a trailing line
// that ratchets along bands set by the doubly averaged change of the smoothed
// RSI.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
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

// On a halt, a bounce between two prices or a run of only gains, the
// smoothed RSI and the bands converge on the same limits (a cycle of two rows
// on a bounce), and a difference of a band test can decay towards 0 without
// crossing it: the exact data keep a strict side, where the rounded values
// meet within a few units in the last place, on rows the price's unit picks.
// There a difference within QQE_SIDE_TIE of (100 + the bands' half-width)
// (the RSI's range and the bands' reach; thousands of times the rounding of
// the RSI chain, far below any move of an RSI) keeps the side it had two rows
// before, at the same point of the cycle. A difference that comes within it
// from far (QQE_SIDE_JUMP times as much two rows before: no average decays so
// fast) is a tie the exact data make, as where RSI(1) answers 0, 50 or 100
// and the smoothed RSI lands on a band: it counts as 0.
inline constexpr double QQE_SIDE_TIE = 0x1p-40;
inline constexpr double QQE_SIDE_JUMP = 0x1p20;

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
    // The band tests of the last two rows as decided (the one two rows
    // before at band_differences[parity]; far before any), and how many rows
    // with a tie ran in a row (at most 2).
    std::array<std::array<double, 4>, 2> band_differences = far_differences();
    unsigned parity = 0;
    unsigned tied_rows = 0;
    // A row whose band tests are all beyond near_bound has no tie, and is
    // far for any row two rows on: the RSI and its averages stay within
    // [0, 100], so a half-width stays below 128 * factor and every tie's
    // "far" (2^-20 (100 + half-width)) below this. Such a row's tests are
    // not kept: far_slot marks its slot as far.
    double near_bound = 0.0;
    std::array<bool, 2> far_slot = {false, false};

    static std::array<std::array<double, 4>, 2> far_differences() {
        constexpr double f = std::numeric_limits<double>::infinity();
        return {{{f, f, f, f}, {f, f, f, f}}};
    }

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
        q.near_bound = QQE_SIDE_TIE * QQE_SIDE_JUMP * (100.0 + 128.0 * factor);
        q.rsi_period = rp;
        q.smoothing = sm;
        return q;
    }
    std::optional<std::array<double, 2>> update(double x) {
        const std::optional<double> r = rsi_step(rsi, x);
        if (!r) return std::nullopt;
        if (bands) [[likely]]
            return steady_step(*r);
        return take_rsi(*r);
    }
    // take_rsi once every stage holds a value (the bands come only after
    // every average has seeded and the smoothed RSI before is kept): the
    // seeded steps straight, as steady_rows takes them.
    std::optional<std::array<double, 2>> steady_step(double r) {
        if (!is_finite(r)) return std::nullopt;
        const double e1 = std::fma(rsi_ma_ema.alpha, r, rsi_ma_ema.one_minus_alpha * rsi_ma_ema.value);
        rsi_ma_ema.value = e1;
        const double p = *prev_rsi_ma;
        const double delta = e1 - p;
        prev_rsi_ma = e1;
        if (!is_finite(delta)) return std::nullopt;
        const double e2 = std::fma(atr_rsi_ema.alpha, std::fabs(delta), atr_rsi_ema.one_minus_alpha * atr_rsi_ema.value);
        atr_rsi_ema.value = e2;
        if (!is_finite(e2)) return std::nullopt;
        const double e3 = std::fma(ma_atr_rsi_ema.alpha, e2, ma_atr_rsi_ema.one_minus_alpha * ma_atr_rsi_ema.value);
        ma_atr_rsi_ema.value = e3;
        const double trailing = band_step(*bands, p, e1, e3 * factor);
        // The row that set the bands answered: output holds a value.
        *output = std::array<double, 2>{e1, trailing};
        return std::array<double, 2>{e1, trailing};
    }
    // The step after the RSI: its value r (NaN for none).
    [[gnu::always_inline]] std::optional<std::array<double, 2>> take_rsi(double r) {
        if (!is_finite(r)) return std::nullopt;
        const std::optional<double> ma = rsi_ma_ema.step(r);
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
        double trailing;
        if (!bands) {
            bands = QqeBands{rsi_ma - dar, rsi_ma + dar, 1};
            trailing = bands->long_band;
        } else {
            trailing = band_step(*bands, p, rsi_ma, dar);
        }
        output = std::array<double, 2>{rsi_ma, trailing};
        return output;
    }
    // The bands after the first: b moves on from p (the smoothed RSI before)
    // to rsi_ma with the half-width dar; answers the trailing line.
    [[gnu::always_inline]] double band_step(QqeBands& b, double p, double rsi_ma, double dar) {
        const double new_long = rsi_ma - dar;
        const double new_short = rsi_ma + dar;
        const double L = b.long_band, S = b.short_band;
        std::array<double, 4> d = {p - L, rsi_ma - L, p - S, rsi_ma - S};
        const unsigned slot = parity;
        parity ^= 1;
        const double g = near_bound;
        if (!(std::fabs(d[0]) > g && std::fabs(d[1]) > g && std::fabs(d[2]) > g && std::fabs(d[3]) > g))
            [[unlikely]] {
            near_row(d, slot, dar);
        } else {
            tied_rows = 0;
            far_slot[slot] = true;
        }
        b = band_rules(b, new_long, new_short, d[0], d[1], d[2], d[3]);
        return b.trend == 1 ? b.long_band : b.short_band;
    }
    // The RSI by its column road, then the rest row by row: once every
    // stage holds a value, in a loop of its own on the averages' values.
    // Values and state are those of update row by row.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n);
    std::size_t steady_rows(const double* r, std::size_t k, std::size_t m, double* out);
    // The band rules on the band tests as differences: pl = p - long,
    // ml = rsi_ma - long, ps = p - short, ms = rsi_ma - short.
    static QqeBands band_rules(QqeBands b, double new_long, double new_short, double pl, double ml, double ps,
                               double ms) {
        const double lng = (pl > 0.0 && ml > 0.0) ? std::max(b.long_band, new_long) : new_long;
        const double sht = (ps < 0.0 && ms < 0.0) ? std::min(b.short_band, new_short) : new_short;
        std::int8_t trend = b.trend;
        if (ps <= 0.0 && ms > 0.0) trend = 1;
        else if (pl >= 0.0 && ml < 0.0) trend = -1;
        return QqeBands{lng, sht, trend};
    }
    // A row with a band test within near_bound of 0 (or NaN): the tie test
    // against the tests two rows before (in `slot`), which then keeps this
    // row's.
    [[gnu::noinline]] void near_row(std::array<double, 4>& d, unsigned slot, double dar) {
        const auto least = [](double u, double v) { return u < v ? u : v; };
        const double near = least(least(std::fabs(d[0]), std::fabs(d[1])), least(std::fabs(d[2]), std::fabs(d[3])));
        std::array<double, 4>& before = band_differences[slot];
        if (far_slot[slot]) {
            before = far_differences()[0];
            far_slot[slot] = false;
        }
        const double tie = QQE_SIDE_TIE * (100.0 + dar);
        if (near <= tie) decide_ties(d, before, tie);
        else tied_rows = 0;
        before = d;
    }
    // A row with a band test within `tie` of 0, `before` the tests of two
    // rows before: such a test that came from far is 0; one that came near
    // keeps the side of two rows before when that row and the one between had
    // a tie too (or it stood at 0 there).
    [[gnu::noinline]] void decide_ties(std::array<double, 4>& d, const std::array<double, 4>& before, double tie) {
        // Finite, so that a band at infinity (a factor near the largest
        // double) is never a tie, and a test at infinity always far.
        tie = std::fmin(tie, std::numeric_limits<double>::max());
        const double far = std::fmin(tie * QQE_SIDE_JUMP, std::numeric_limits<double>::max());
        const bool kept = tied_rows == 2;
        if (!kept) ++tied_rows;
        for (std::size_t k = 0; k < 4; ++k) {
            if (!(std::fabs(d[k]) <= tie)) continue;
            if (!(std::fabs(before[k]) <= far)) d[k] = 0.0;
            else if (kept || before[k] == 0.0) d[k] = before[k];
        }
    }
    void reset() {
        rsi.reset();
        prev_rsi_ma.reset();
        bands.reset();
        output.reset();
        rsi_ma_ema.reset();
        atr_rsi_ema.reset();
        ma_atr_rsi_ema.reset();
        band_differences = far_differences();
        parity = 0;
        tied_rows = 0;
        far_slot = {false, false};
    }
    bool is_ready() const { return output.has_value(); }
    std::size_t warmup_period() const { return 5 * rsi_period + smoothing - 3; }
};

}  // namespace brenzo::core
