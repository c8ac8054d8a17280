// Renko trailing stop: a brick anchor that follows the price in whole bricks
// of `block_size` in the side's favour (several at once when the price has
// gone that far), and a stop one brick behind it. A price strictly beyond the
// stop reverses the side and re-anchors on that price, off the old grid.
// Bricks and crossings are the decimals' ones: a gap the decimals make zero
// (0.3 less 0.1 is two bricks of 0.1; a price on the stop) is no gap.
//
// Each row is first put to screens that hold for every anchor within a reach
// of the one they were set from (a bound of its tie, a floor of its
// nearness, a bound on a brick count's fraction): where they decide, a row
// pays the plain arithmetic and one compare a screen. The exact step (the
// anchor's tie, a count within its rounding of the next brick) runs only
// where they cannot, and sets them again when the anchor has left their
// reach; every answer is the exact step's.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/indicators/stops/price_stop.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct RenkoTrailingStop : PriceStopState {  // level: the anchor, not the stop
    // What the screens hold for, set by `screen` from an anchor: anchors
    // with |a| <= reach.
    struct Screens {
        double reach = -1.0;  // below zero: none yet (and no screen passes)
        // At least the tie of any such anchor (the same sum on the reach):
        // a gap beyond it is a crossing.
        double tie_cap = INFINITY;
        // At most the nearness (a brick less the tie) of any such anchor: a
        // price nearer the anchor than it moves nothing.
        double near_floor = -INFINITY;
        // A brick count q below count_cap whose fraction lies below
        // frac_cap is its floor as the decimals decide too (-inf: no count
        // is told by the screen).
        double count_cap = -INFINITY;
        double frac_cap = -INFINITY;
    };
    double stop = 0.0;  // the last answer
    Screens screens;

    static Result<RenkoTrailingStop> create(double block_size) {
        if (Status e = check_multiplier(block_size)) return *e;
        return RenkoTrailingStop{{std::nullopt, block_size, true}, 0.0, Screens{}};
    }
    void reset() {
        PriceStopState::reset();
        screens = Screens{};
    }
    [[gnu::always_inline]] std::optional<double> update(double x) {
        if (level) {
            double a = *level, s = stop;
            bool up = long_side;
            if (screened(x, factor_, screens, a, s, up)) {
                level = a;
                stop = s;
                long_side = up;
                return s;
            }
        }
        return exact(x);
    }
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        std::size_t i = 0;
        while (i < n) {
            if (level) {
                // Locals: the stores to `out` cannot then force the state
                // to be read again on every row.
                const Screens sc = screens;
                const double b = factor_;
                double a = *level, s = stop;
                bool up = long_side;
                for (; i < n && screened(in[i], b, sc, a, s, up); ++i) out[i] = s;
                level = a;
                stop = s;
                long_side = up;
                if (i == n) break;
            }
            const std::optional<double> v = exact(in[i]);
            out[i] = v ? *v : NO_VALUE;
            ++i;
        }
    }

private:
    // One price by the screens: true when they decide it (the anchor `a`,
    // the answer `s` and the side `up` then hold the step's result), false
    // when the exact step must take it (nothing is changed then). A NaN or
    // infinite price fails a screen. The reversal also asks that the new
    // anchor lie within the reach, a move that the anchor stay in it.
    [[gnu::always_inline]] static bool screened(double x, double b, const Screens& sc, double& a, double& s,
                                                 bool& up) {
        if (up) {
            if (x < s) {
                if (s - x > sc.tie_cap && std::fabs(x) <= sc.reach) {
                    up = false;
                    a = x;
                    s = x + b;
                    return true;
                }
                return false;
            }
            const double d = x - a;
            if (d < sc.near_floor) return true;
            const double q = d / b;
            if (!(q < sc.count_cap)) return false;
            const double g = static_cast<double>(static_cast<std::int64_t>(q));  // q >= 0: the floor
            if (!(q - g < sc.frac_cap)) return false;
            if (g >= 1.0) {
                const double m = a + g * b;
                if (!(m <= sc.reach)) return false;
                a = m;
                s = m - b;
            }
            return true;
        }
        if (x > s) {
            if (x - s > sc.tie_cap && std::fabs(x) <= sc.reach) {
                up = true;
                a = x;
                s = x - b;
                return true;
            }
            return false;
        }
        const double d = a - x;
        if (d < sc.near_floor) return true;
        const double q = d / b;
        if (!(q < sc.count_cap)) return false;
        const double g = static_cast<double>(static_cast<std::int64_t>(q));
        if (!(q - g < sc.frac_cap)) return false;
        if (g >= 1.0) {
            const double m = a - g * b;
            if (!(m >= -sc.reach)) return false;
            a = m;
            s = m + b;
        }
        return true;
    }

    // The step as the decimals decide it, for any row.
    [[gnu::noinline]] std::optional<double> exact(double x) {
        if (!is_finite(x)) return std::nullopt;
        const double b = factor_;
        if (!level) {
            level = x;
            stop = x - b;
        } else {
            const double a = *level;
            const double t = tie(a);
            if (long_side) {
                if ((a - b) - x > t) {
                    long_side = false;
                    level = x;
                    stop = x + b;
                } else {
                    const double d = x - a;
                    if (d >= b - t) {
                        const double g = bricks(d, t);
                        if (g >= 1.0) level = a + g * b;
                    }
                    stop = *level - b;
                }
            } else if (x - (a + b) > t) {
                long_side = true;
                level = x;
                stop = x - b;
            } else {
                const double d = a - x;
                if (d >= b - t) {
                    const double g = bricks(d, t);
                    if (g >= 1.0) level = a - g * b;
                }
                stop = *level + b;
            }
        }
        // Screens for the anchor when it has left their reach, or when it
        // has come back well within it (after a spike), so they stay tight.
        const double m = std::fabs(*level);
        if (!(m <= screens.reach) || (m + factor_) * 8.0 < screens.reach) screen(*level);
        return stop;
    }
    // The rounding bound of the anchor a and of a price within two bricks of
    // it (twice the grid's gap bound): a gap to the stop within it is a tie.
    // A brick of the float spacing has no decimals: no tie.
    double tie(double a) const {
        const double t = (std::fabs(a) + 2.0 * factor_) * 0x1p-44;
        return t * 16.0 < factor_ ? t : 0.0;
    }
    // The whole bricks in d = |x - a|: floor(d / b), but a count the
    // decimals make whole is that number. A price d on lies within d of the
    // anchor, so its gap bound is at most t + d * 2^-44 (d capped at 2^39
    // bricks, so the bound stays below one); only a count within twice that
    // of the next needs it.
    double bricks(double d, double t) const {
        const double b = factor_;
        const double g = std::floor(d / b);
        if (t == 0.0) return g;
        const double e = t + (d < b * 0x1p39 ? d : b * 0x1p39) * 0x1p-44;
        if (d + 2.0 * e < (g + 1.0) * b) return g;
        return std::floor((d + e) / b);
    }
    // The screens for anchors up to twice (|a| + b). The tie cap is the tie's
    // own sum on the reach (rounding is monotone, so it bounds the tie of
    // every anchor within it), the near floor a brick less it. The fraction
    // cap: the bricks' bound e is at most (k + 2 + q) 2^-44 bricks
    // (k = reach / b); each rounding a unit of 2^-53, a count q = d / b
    // below the count cap Q whose fraction lies below 1 - M has d + 2e, as
    // rounded, below (floor(q) + 1) * b, as rounded, when
    // M >= 2^-43 (k + Q + 3) (1 + 2^-7), so `bricks` answers floor(q); M is
    // taken as twice that. Q = 2k + 2^20 covers every move that stays within
    // the reach. The counts are told only for bricks of normal size far from
    // overflow and while M is at most a half (the near floor is then above
    // zero, so every count the screen sees is positive).
    void screen(double a) {
        const double b = factor_;
        Screens s;
        s.reach = 2.0 * (std::fabs(a) + b);
        s.tie_cap = (s.reach + 2.0 * b) * 0x1p-44;
        s.near_floor = b - s.tie_cap;
        const double k = s.reach / b;
        const double cap = 2.0 * k + 0x1p20;
        const double m = (k + cap + 3.0) * 0x1p-42;
        if (b >= 0x1p-960 && b <= 0x1p900 && m <= 0.5) {
            s.count_cap = cap;  // below 2^41: the count converts exactly to an integer and back
            s.frac_cap = 1.0 - m;
        }
        screens = s;
    }
};

}  // namespace brenzo::core
