// The directional-movement chain: +DM/-DM Wilder sums, the directional
// indicators, DX and ADX. Each class keeps its own sums; none is built on
// another.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <span>

#include "core/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// v when take, else +0.0, without a branch (the tests are unpredictable).
inline double keep_if(bool take, double v) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) & (std::uint64_t{0} - std::uint64_t{take}));
}
inline double plus_dm(double up, double down) { return keep_if((down < up) & (up > 0.0), up); }
inline double minus_dm(double up, double down) { return keep_if((up < down) & (down > 0.0), down); }

// Directional movement of a bar against the previous one; strict tests, so
// equal reaches and inside bars give 0 to both sides.
struct Movement {
    double plus;
    double minus;
};
inline Movement directional_movement(const Candle& c, const Candle& prev) {
    const double up = c.high - prev.high;
    const double down = prev.low - c.low;
    return {plus_dm(up, down), minus_dm(up, down)};
}

// The two-bar true range against the previous accepted candle.
inline double dm_true_range(const Candle& c, const Candle& prev) { return true_range(c.high, c.low, prev.close); }

inline Status check_dm_period(std::size_t period) {
    if (period == 0) return CoreError::period_zero();
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return std::nullopt;
}

// +DI, -DI as a percentage of the smoothed range; 0 when the range is 0.
inline double di_of(double dm, double tr) { return tr == 0.0 ? 0.0 : (dm * 100.0) / tr; }

// PLUS_DM (Plus) and MINUS_DM: the Wilder sum of one movement.
template <bool Plus>
struct DmSum {
    std::optional<Candle> prev;
    bool seeded = false;
    double smoothed = 0.0;
    std::size_t n = 1;
    double seed_sum = 0.0;
    std::size_t seed_count = 0;

    static Result<DmSum> create(std::size_t period) {
        if (Status e = check_dm_period(period)) return *e;
        DmSum s;
        s.n = period;
        return s;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        if (!prev) {
            prev = c;
            return std::nullopt;
        }
        const Movement m = directional_movement(c, *prev);
        const double dm = Plus ? m.plus : m.minus;
        prev = c;
        if (seeded) {
            smoothed = (smoothed - smoothed / static_cast<double>(n)) + dm;
            return smoothed;
        }
        seed_sum = dm + seed_sum;
        if (++seed_count < n) return std::nullopt;
        smoothed = seed_sum;
        seeded = true;
        return smoothed;
    }
    void reset() {
        prev.reset();
        seeded = false;
        smoothed = 0.0;
        seed_sum = 0.0;
        seed_count = 0;
    }
    bool is_ready() const { return seeded; }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};
// PLUS_DI (Plus) and MINUS_DI: smoothed movement over smoothed true range.
template <bool Plus>
struct DiLine {
    std::optional<Candle> prev;
    std::optional<double> s_dm;
    std::optional<double> s_tr;
    std::size_t n = 1;
    double dm_seed = 0.0;
    double tr_seed = 0.0;
    std::size_t seed_count = 0;

    static Result<DiLine> create(std::size_t period) {
        if (Status e = check_dm_period(period)) return *e;
        DiLine s;
        s.n = period;
        return s;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        if (!prev) {
            prev = c;
            return std::nullopt;
        }
        const Movement m = directional_movement(c, *prev);
        const double dm = Plus ? m.plus : m.minus;
        const double tr = dm_true_range(c, *prev);
        prev = c;
        if (s_dm) {
            const double nf = static_cast<double>(n);
            *s_dm = (*s_dm - *s_dm / nf) + dm;
            *s_tr = (*s_tr - *s_tr / nf) + tr;
        } else {
            dm_seed = dm + dm_seed;
            tr_seed = tr + tr_seed;
            if (++seed_count < n) return std::nullopt;
            s_dm = dm_seed;
            s_tr = tr_seed;
        }
        return di_of(*s_dm, *s_tr);
    }
    // Rows [i, end) unchecked, answering whether every one passed the
    // rules; rows after the warm-up go four at a time through the chain
    // kernel, whose divisions sit in vector passes beside the Wilder sums'
    // chain.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                        double* out) {
        auto one = [&](std::size_t k) {
            put_answer(out + k, update(hlc_bar(h[k], l[k], c[k])));
            return hlc_row_ok(h[k], l[k], c[k]);
        };
        auto group = [&](std::size_t from, std::size_t to) {
            fast::DmRun run{prev->high, prev->low, prev->close, *s_dm, 0.0, *s_tr, 0.0, static_cast<double>(n)};
            const bool ok = fast::di_rows(h, l, c, from, to, Plus, &run, out);
            s_dm = run.sp;
            s_tr = run.st;
            prev = hlc_bar(h[to - 1], l[to - 1], c[to - 1]);
            return ok;
        };
        return rows_then_groups_of_four(i, end, one, [&] { return !s_dm; }, group);
    }
    void reset() {
        prev.reset();
        s_dm.reset();
        s_tr.reset();
        dm_seed = 0.0;
        tr_seed = 0.0;
        seed_count = 0;
    }
    bool is_ready() const { return s_dm.has_value(); }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};
// The three Wilder sums behind DX and ADX, and the bar's (+DI, -DI, DX).
struct DmSums {
    std::optional<Candle> prev;
    std::optional<double> s_plus;
    std::optional<double> s_minus;
    std::optional<double> s_tr;
    std::size_t n = 1;
    double plus_seed = 0.0;
    double minus_seed = 0.0;
    double tr_seed = 0.0;
    std::size_t seed_count = 0;

    struct Line {
        double plus_di;
        double minus_di;
        double dx;
    };
    [[gnu::always_inline]] std::optional<Line> step(const Candle& c) {
        if (!prev) {
            prev = c;
            return std::nullopt;
        }
        const Movement m = directional_movement(c, *prev);
        const double tr = dm_true_range(c, *prev);
        prev = c;
        if (s_tr) {
            const double nf = static_cast<double>(n);
            *s_plus = m.plus + (*s_plus - *s_plus / nf);
            *s_minus = m.minus + (*s_minus - *s_minus / nf);
            *s_tr = tr + (*s_tr - *s_tr / nf);
        } else {
            plus_seed = m.plus + plus_seed;
            minus_seed = m.minus + minus_seed;
            tr_seed = tr + tr_seed;
            if (++seed_count < n) return std::nullopt;
            s_plus = plus_seed;
            s_minus = minus_seed;
            s_tr = tr_seed;
        }
        const double pdi = di_of(*s_plus, *s_tr);
        const double mdi = di_of(*s_minus, *s_tr);
        const double sum = pdi + mdi;
        const double dx = sum == 0.0 ? 0.0 : (std::fabs(pdi - mdi) * 100.0) / sum;
        return Line{pdi, mdi, dx};
    }
    // The seeded sums as a chain-kernel run, and back after rows up to i.
    fast::DmRun kernel_run(double adx) const {
        return {prev->high, prev->low, prev->close, *s_plus, *s_minus, *s_tr, adx, static_cast<double>(n)};
    }
    void take(const fast::DmRun& run, const double* h, const double* l, const double* c, std::size_t i) {
        s_plus = run.sp;
        s_minus = run.sm;
        s_tr = run.st;
        prev = hlc_bar(h[i - 1], l[i - 1], c[i - 1]);
    }
    void reset() {
        prev.reset();
        s_plus.reset();
        s_minus.reset();
        s_tr.reset();
        plus_seed = 0.0;
        minus_seed = 0.0;
        tr_seed = 0.0;
        seed_count = 0;
    }
};

}  // namespace brenzo::core
