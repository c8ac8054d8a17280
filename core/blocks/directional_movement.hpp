// The directional-movement chain: +DM/-DM Wilder sums, the directional
// indicators, DX and ADX. Each class keeps its own sums; none is built on
// another.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/bounded_ratio.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/decimal_ties.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The up move and the down move are differences of prices that need not be
// exact in binary (on a 0.05 grid two moves equal as decimals can round
// apart by a few units in the last place of the prices), so one exceeds the
// other only beyond their rounding (difference_exceeds, m the largest of the
// four prices' magnitudes). Of accepted bars (low <= high), so max(high,
// -low) is the larger magnitude of a bar.
inline double dm_scale(double h, double ph, double l, double pl) {
    const double a = h > -l ? h : -l;
    const double b = ph > -pl ? ph : -pl;
    return a > b ? a : b;
}
inline double plus_dm(double up, double down, double m) {
    return keep_if(difference_exceeds(up, down, m) & (up > 0.0), up);
}
inline double minus_dm(double up, double down, double m) {
    return keep_if(difference_exceeds(down, up, m) & (down > 0.0), down);
}

// Directional movement of a bar against the previous one; strict tests, so
// equal reaches (also equal as decimals) and inside bars give 0 to both
// sides. The tie bound is at least 0, so only a movement that is positive
// and above the other (plainly compared) asks for it.
struct Movement {
    double plus;
    double minus;
};
inline Movement directional_movement(const Candle& c, const Candle& prev) {
    const double up = c.high - prev.high;
    const double down = prev.low - c.low;
    const double d = up - down;  // -d is down - up, bit for bit
    Movement m{0.0, 0.0};
    if ((d > 0.0) & (up > 0.0)) {
        if (d > dm_scale(c.high, prev.high, c.low, prev.low) * DIFFERENCE_TIE) m.plus = up;
    } else if ((d < 0.0) & (down > 0.0)) {
        if (-d > dm_scale(c.high, prev.high, c.low, prev.low) * DIFFERENCE_TIE) m.minus = down;
    }
    return m;
}
// One side of it (Plus: +DM), for a class that sums one of them.
template <bool Plus>
inline double one_movement(const Candle& c, const Candle& prev) {
    const double up = c.high - prev.high;
    const double down = prev.low - c.low;
    const double by = Plus ? up - down : down - up;
    const double move = Plus ? up : down;
    if ((by > 0.0) & (move > 0.0) && by > dm_scale(c.high, prev.high, c.low, prev.low) * DIFFERENCE_TIE)
        return move;
    return 0.0;
}

// The two-bar true range against the previous accepted candle.
inline double dm_true_range(const Candle& c, const Candle& prev) { return true_range(c.high, c.low, prev.close); }

// +DI, -DI as a percentage of the smoothed range; 0 when the range is 0.
inline double di_of(double dm, double tr) { return tr == 0.0 ? 0.0 : (dm * 100.0) / tr; }

// The Wilder sums of K per-bar values taken against the previous accepted
// candle: the first candle after construction or reset is only stored; the
// first n values are summed from +0.0 and seed all K sums together on the
// n-th; afterwards each sum becomes x + (s - s / n).
//
// The sums read as ratios (K > 1: a movement over the range, +DM against
// -DM) shrink alike on bars that feed them nothing, where the exact ratios
// stay what they were; once they are below FADE_FLOOR such a bar keeps them
// as they are (over more than one bar), so the ratios keep their bits
// instead of going into the subnormal range:
// - a one-price bar (no range, so no movement) keeps every sum once the
//   range's is below the floor;
// - with K = 3, a bar with a range but no movement keeps the two movement
//   sums once they are below the floor times the range's, or once they are
//   below the floor themselves where the range's is below 1 (the directional
//   indicators and the sums then stay normal numbers), so that DX, their
//   spread over their sum, keeps its bits while they fade to nothing.
// A sum below the floor is nothing beside any later value of a price in the
// normal range, so what follows a halt is not changed by what it kept.
template <std::size_t K>
struct WilderSums {
    std::optional<Candle> prev;
    bool seeded = false;
    std::array<double, K> s{};
    std::size_t n = 1;
    double count = 1.0;  // the period as a double (set_period)
    double floor = 0.0;  // FADE_FLOOR, 0 with a period of 1
    std::array<double, K> seed{};
    std::size_t seed_count = 0;

    // Feeds the values `of(c, prev)` makes; true when `s` holds the sums.
    template <class Of>
    [[gnu::always_inline]] bool step(const Candle& c, Of&& of) {
        if (!prev) {
            prev = c;
            return false;
        }
        const std::array<double, K> x = of(c, *prev);
        prev = c;
        if (seeded) {
            if constexpr (K > 1) {
                if (faded(x)) [[unlikely]] {
                    if (x[K - 1] == 0.0) return true;
                    s[K - 1] = x[K - 1] + (s[K - 1] - s[K - 1] / count);
                    return true;
                }
            }
            const double nf = count;
            // Unrolled, so the K sums compile to plain scalar lines.
#pragma GCC unroll 3
            for (std::size_t k = 0; k < K; ++k) s[k] = x[k] + (s[k] - s[k] / nf);
            return true;
        }
#pragma GCC unroll 3
        for (std::size_t k = 0; k < K; ++k) seed[k] = x[k] + seed[k];
        if (++seed_count < n) return false;
        s = seed;
        seeded = true;
        return true;
    }
    // Whether the bar's values x leave sums kept (see above): no range and
    // the range's sum below the floor, or (K = 3) a range but no movement
    // and the movement sums below the floor times the larger of 1 and the
    // range's. Never with a period of 1, where the sums are the bar's own
    // values.
    [[gnu::always_inline]] bool faded(const std::array<double, K>& x) const {
        // The sums' test first: on ordinary data it fails, and the bar's
        // values are not looked at.
        if (!fading()) [[likely]]
            return false;
        const bool still = (x[K - 1] == 0.0) & (s[K - 1] < floor);
        if constexpr (K == 3) return still | ((x[0] == 0.0) & (x[1] == 0.0) & (x[2] != 0.0) & moves_fading());
        return still;
    }
    // K = 3: the movement sums below the floor times the larger of 1 and the
    // range's sum.
    bool moves_fading() const
        requires(K == 3)
    {
        return s[0] + s[1] < floor * (s[2] > 1.0 ? s[2] : 1.0);
    }
    void set_period(std::size_t period) {
        n = period;
        count = static_cast<double>(period);
        floor = period > 1 ? FADE_FLOOR : 0.0;
    }
    // The floor the chain kernels hand rows to the step below: they leave a
    // block whose sums come near a fade (0 with a period of 1).
    double fade_floor() const { return floor; }
    // Whether the sums are below the floors of faded(), so that the next
    // rows are the step's; never with a period of 1, whose floor of 0 no sum
    // (of values at least 0) is below.
    bool fading() const {
        const bool low = s[K - 1] < floor;
        if constexpr (K == 3) return low | moves_fading();
        return low;
    }
    // The seeded sums as a chain-kernel run, and back after rows up to i: a
    // movement and the true range (K = 2) take the kernel's +DM and range
    // slots, +DM, -DM and the range (K = 3) all three.
    fast::DmRun kernel_run(double adx) const {
        static_assert(K == 2 || K == 3, "the chain kernel carries a movement line or both");
        const double minus = K == 3 ? s[1] : 0.0;
        return {prev->high, prev->low, prev->close, s[0], minus, s[K - 1], adx, count, fade_floor()};
    }
    void take(const fast::DmRun& run, const double* h, const double* l, const double* c, std::size_t i) {
        s[0] = run.sp;
        if constexpr (K == 3) s[1] = run.sm;
        s[K - 1] = run.st;
        prev = hlc_bar(h[i - 1], l[i - 1], c[i - 1]);
    }
    void reset() {
        prev.reset();
        seeded = false;
        s = {};
        seed = {};
        seed_count = 0;
    }
    bool is_ready() const { return seeded; }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};

// Rows [from, to) of a chain kernel's group one by one through step(bar),
// answering whether each passed the candle rules: the rows of sums near a
// fade, which the step keeps by its own rule.
template <std::size_t W, class Step>
bool dm_rows_by_step(const double* h, const double* l, const double* c, std::size_t from, std::size_t to,
                     double* out, Step&& step) {
    bool ok = true;
    for (std::size_t k = from; k < to; ++k) {
        put_answer(out + W * k, step(hlc_bar(h[k], l[k], c[k])));
        ok &= hlc_row_ok(h[k], l[k], c[k]);
    }
    return ok;
}

// PLUS_DM (Plus) and MINUS_DM: the Wilder sum of one movement.
template <bool Plus>
struct DmSum : WilderSums<1> {
    static Result<DmSum> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        DmSum d;
        d.set_period(period);
        return d;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const bool ready = step(c, [](const Candle& c, const Candle& prev) {
            return std::array<double, 1>{one_movement<Plus>(c, prev)};
        });
        if (!ready) return std::nullopt;
        return s[0];
    }
};
// PLUS_DI (Plus) and MINUS_DI: smoothed movement over smoothed true range.
template <bool Plus>
struct DiLine : WilderSums<2> {
    static Result<DiLine> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        DiLine d;
        d.set_period(period);
        return d;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const bool ready = step(c, [](const Candle& c, const Candle& prev) {
            return std::array<double, 2>{one_movement<Plus>(c, prev), dm_true_range(c, prev)};
        });
        if (!ready) return std::nullopt;
        return di_of(s[0], s[1]);
    }
    // Rows [i, end) unchecked, answering whether every one passed the
    // rules; rows after the warm-up go four at a time through the chain
    // kernel, whose divisions sit in vector passes beside the Wilder sums'
    // chain, and a group whose sums are near a fade through the step.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                        double* out) {
        auto group = [&](std::size_t from, std::size_t to) {
            if (fading()) [[unlikely]]
                return dm_rows_by_step<1>(h, l, c, from, to, out, [&](const Candle& b) { return update(b); });
            fast::DmRun run = kernel_run(0.0);
            const bool ok = fast::di_rows(h, l, c, from, to, Plus, &run, out);
            take(run, h, l, c, to);
            return ok;
        };
        return rows_then_groups_of_four<1>(h, l, c, i, end, out, [&](const Candle& b) { return update(b); },
                                           [&] { return !seeded; }, group);
    }
};
// The three Wilder sums behind DX and ADX (+DM, -DM, true range), and the
// bar's (+DI, -DI, DX).
struct DmLine {
    double plus_di;
    double minus_di;
    double dx;
};
[[gnu::always_inline]] inline std::optional<DmLine> dm_line(WilderSums<3>& sums, const Candle& c) {
    const bool ready = sums.step(c, [](const Candle& c, const Candle& prev) {
        const Movement m = directional_movement(c, prev);
        return std::array<double, 3>{m.plus, m.minus, dm_true_range(c, prev)};
    });
    if (!ready) return std::nullopt;
    const double pdi = di_of(sums.s[0], sums.s[2]);
    const double mdi = di_of(sums.s[1], sums.s[2]);
    return DmLine{pdi, mdi, percent_spread(pdi, mdi)};
}

}  // namespace brenzo::core
