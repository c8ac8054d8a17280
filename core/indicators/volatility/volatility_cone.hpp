// Volatility cone: the current rolling volatility of the closes with the
// minimum, median, maximum and percentile rank of its recent history.
//
// The rank compares the volatilities as the exact data give them: closes
// that alternate between two prices (r1, r2, r1 ... against r2, r1, r2 ...,
// r2 = -r1 in exact arithmetic) or a pattern that repeats give windows of one
// exact volatility, whose computed volatilities differ in their last places
// (a return is only within 2^-53 of its exact value, however small it is).
// So beside each return its exact rounding error is taken (the quotient's,
// known from an exact product), and the rank is counted on the volatilities
// of the returns so corrected, volatilities within the rounding bound of
// those counting as equal. The answer's volatility, minimum, median and
// maximum are the definition's own.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "core/blocks/exact_arithmetic.hpp"
#include "core/blocks/period_checks.hpp"
#include "core/blocks/sorted_window.hpp"
#include "core/indicators/statistics/log_return.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The values of x[0 .. n) at or below `bound` (a count in any order is the
// same count), eight compares a step.
inline std::size_t count_at_most(const double* x, std::size_t n, double bound) {
    std::size_t k = 0, i = 0;
    for (; i + 8 <= n; i += 8) {
        const double* y = x + i;
        k += y[0] <= bound;
        k += y[1] <= bound;
        k += y[2] <= bound;
        k += y[3] <= bound;
        k += y[4] <= bound;
        k += y[5] <= bound;
        k += y[6] <= bound;
        k += y[7] <= bound;
    }
    for (; i < n; ++i) k += x[i] <= bound;
    return k;
}

struct VolConeState {
    using Answer = std::array<double, 5>;  // volatility, minimum, median, maximum, percentile
    PriceReturns closes;
    std::optional<Answer> last;
    AnchoredMoments returns;
    SortedWindow history;
    AnchoredMoments corrected;     // the returns corrected by their rounding error, after `done` pushes
    std::vector<double> ranked;    // their volatilities by row (the row of push j at (j - window) % lookback)
    std::vector<double> plain;     // the plain volatilities by row, as `ranked`
    // An accepted price and the return it made (0 for the first).
    struct Taken {
        double x, r;
    };
    std::vector<Taken> taken;      // the last accepted prices, the newest at `slot` (cyclic)
    // The corrected return of the push at a place of `taken`, once taken,
    // beside that push's count (a restart reads back returns that one
    // nearby has taken; the count tells a place's later prices apart).
    struct Kept {
        double c;
        std::size_t j;
    };
    static constexpr std::size_t none = ~std::size_t{0};
    std::vector<Kept> kept;
    std::size_t slot = 0;
    std::size_t pushes = 0;        // returns pushed since reset
    std::size_t done = 0;          // pushes the corrected moments have taken
    std::size_t valid_from = 0;    // `ranked` holds the rows of pushes valid_from .. done (within a lookback)
    bool eager = false;            // a return not finite was pushed: the corrected moments take every row
    std::size_t ranked_next = 0;   // the next row's place in a lap of lookback rows
    double reach_lap = 0.0;        // the largest row reach (reach()) of this lap of rows
    double reach_before = 0.0;     // and of the lap before it
    double floor_scale = 1.0;      // a bound of 1 / (n * tolerance): the floor to the largest s2 it keeps
    double margin_scale = 0x1.5p-20;  // margin()'s factor of the root of the reach, by the window
    std::size_t window = 2;
    std::size_t lookback = 2;

    // No upper bound on either window: storage that cannot be had is a
    // bad_alloc (or length_error) for the caller.
    static Result<VolConeState> create(std::size_t window, std::size_t lookback) {
        if (Status e = check_periods(window, lookback)) return *e;
        if (window < 2 || lookback < 2)
            return CoreError::invalid_period("volatility cone window and lookback must both be >= 2");
        if (Status e = check_window_limits(window, lookback)) return *e;
        VolConeState s;
        s.returns = AnchoredMoments(window);
        s.history = SortedWindow(lookback);
        s.corrected = AnchoredMoments(window);
        s.ranked.assign(lookback, 0.0);
        s.plain.assign(lookback, 0.0);
        // A restart (restart()) reads back at most lookback + 2 window + 2
        // pushes, one price more.
        s.taken.assign(lookback + 2 * window + 4, Taken{0.0, 0.0});
        s.kept.assign(s.taken.size(), Kept{0.0, none});
        s.window = window;
        s.lookback = lookback;
        s.floor_scale = (1.0 + 0x1p-20) / (static_cast<double>(window) * AnchoredMoments::tolerance);
        s.margin_scale = margin_scale_of(window);
        return s;
    }

    // A close <= 0 answers the last answer again and changes nothing (the
    // candles come checked finite).
    //
    // The rank is the count of the lookback's corrected volatilities at or
    // below this row's with its tie bound. A corrected volatility is within a
    // small margin of the plain one of its row, so a plain volatility further
    // than both rows' margins from this row's is below or above it either
    // way: where every other row of the lookback is so, the count is read
    // off the plain ones (the sorted history), and the corrected moments are
    // taken (carried on, or restarted at a rebuild) only at the rows where
    // one is not.
    [[gnu::flatten]] std::optional<Answer> step(double x) {
        if (x <= 0.0) return last;
        if (!price_accepted(x)) return std::nullopt;
        const std::optional<double> r = closes.next(x);
        slot = slot + 1 == taken.size() ? 0 : slot + 1;
        taken[slot] = Taken{x, r ? *r : 0.0};
        if (!r) return std::nullopt;
        returns.push(*r);
        ++pushes;
        if (*r - *r != 0.0) [[unlikely]]
            go_eager();  // not finite
        if (!returns.full()) return std::nullopt;
        const double v = std::sqrt(sample_variance(returns));
        const std::size_t i = history.push(v);
        const double q = reach();
        if (ranked_next == 0) {
            reach_before = reach_lap;
            reach_lap = 0.0;
        }
        reach_lap = q > reach_lap ? q : reach_lap;
        plain[ranked_next] = v;
        ranked_next = ranked_next + 1 == lookback ? 0 : ranked_next + 1;
        if (!history.full()) return std::nullopt;
        const std::size_t L = lookback;
        const auto s = history.sorted();
        const double median = L % 2 == 1 ? s[L / 2] : midpoint(s[L / 2 - 1], s[L / 2]);
        // Both margins of any two rows of the lookback.
        const double m = margin(reach_lap > reach_before ? reach_lap : reach_before);
        // s[i] is v (its place from the push); the rows beside it in the
        // order decide whether the plain count stands. Another row of equal
        // value lies beside it in the order (the total order only parts
        // -0.0 from +0.0), so the plain count stands only where none does.
        const bool apart = (i == 0 || s[i - 1] < v - m) && (i + 1 == L || s[i + 1] > v + m);
        const std::size_t k = apart && !eager ? i + 1 : exact_rank(v, m);
        const double pct = (static_cast<double>(k) / static_cast<double>(L)) * 100.0;
        last = Answer{v, s[0], median, s[L - 1], pct};
        return last;
    }
    // The margin. The fast count stands where, for this row t and every
    // other row j, |h_j - w_j| + |h_t - w_t| + 2 b_t <= m (h plain, w
    // corrected, b the tie bound, volatility_bound()): a row then lies on the
    // same side of w_t + 2 b_t by its corrected volatility as it does of h_t
    // by its plain one, beyond m. The rounding of h_t -/+ m is far below m.
    //
    // A volatility's share of the sums: they are the exact sums of the
    // differences r - K (each formed alike when it enters and when it
    // leaves) but for their additions since their last recompute, its n - 1
    // and two on each sum at each of at most n pushes (a rebuild comes every
    // n). With S the largest s2 since then (floor / (n tolerance)), the
    // partial sums of s2 stay within S and those of s1 within sqrt(n S): s2
    // is off by 3n u S (its squares' rounding taken), s1 by (3n - 1) u
    // sqrt(n S), moving s1^2 / n by 2 (3n - 1) u S (|s1| / n <= sqrt(S / n));
    // the formula adds 4 u S, its division u S. So the variance lies within
    // ((9n + 2) / (n - 1) + 1) u S <= 21 u S, the volatility within its root,
    // 0.81 2^-24 sqrt(S) (u = 2^-53). The returns' own rounding moves one by
    // a few u |r|, the corrections (each below u) by sqrt(2) 2^-52.
    //
    // Where the corrected sums were recomputed where the plain ones were,
    // theirs share S (their returns are within 2^-52 of these), and their tie
    // bound's share is within sqrt(24 u S) < 0.87 2^-24 sqrt(S): two rows
    // need 4 x 0.81 + 2 x 0.87 < 5 units of 2^-24 reach, reach = sqrt(q)
    // >= sqrt(S) and >= |K| (q as reach() gives it, the largest of the laps),
    // a few u reach more and 2^-50 absolute.
    //
    // They may be recomputed elsewhere (two plain values that the
    // corrections part in three or four, a bounce a b a' b with a' an ulp
    // beside a; a spread at the floor's edge). Then S is held only by their
    // own spread test, passed on each push that did not recompute them
    // (after a recompute that left the spread lost, the window is flat to
    // its last bits, and the rebuild due within n pushes comes before its
    // values can leave): n tolerance S <= n s2 - s1^2, so S <= 2^26 (n - 1)
    // w^2 (w their volatility), the variance within c 2^-27 (n - 1) w^2 with
    // c = (10n + 1) / (n - 1) (the count above), w within half that over w
    // (w^2 - sigma^2 = (w - sigma)(w + sigma)), and the tie bound within
    // 8 (n + 1) 2^-27 w. With w <= sqrt(q / (n - 1)) / sqrt(1 - 2^-22 (n - 1))
    // (the plain variance is at most s2 / (n - 1)), two rows need
    // (26n + 17) / sqrt(n - 1) / sqrt(1 - 2^-22 (n - 1)) + 16 units of 2^-27
    // reach, the 16 for the plain sums' share and the rest. The factor is the
    // larger of that and 168 (0x1.5p-20, which the first case needs at most
    // 40 of; it is the larger up to a window of 31); for a window above
    // 2^21 + 1, where that bound fails, it is infinite and every row takes
    // the exact road. The 2^-48 covers the corrections' share, the rest of
    // the formula's rounding and a reach of 0 (returns all 0 around K = 0:
    // sums without error).
    double reach() const { return returns.anchor * returns.anchor + returns.watch.floor * floor_scale; }
    static double margin_scale_of(std::size_t window) {
        if (window - 1 > (std::size_t{1} << 21)) return std::numeric_limits<double>::infinity();
        const double d = static_cast<double>(window - 1);
        const double f = ((26.0 * d + 43.0) / std::sqrt(d) / std::sqrt(1.0 - 0x1p-22 * d) + 16.0) * (1.0 + 0x1p-20);
        return 0x1p-27 * (f > 168.0 ? f : 168.0);
    }
    // m of any two rows whose reaches (as reach() gives them) are at most q.
    double margin(double q) const { return margin_scale * std::sqrt(q) + 0x1p-48; }
    // From a return not finite on, the corrected moments take every push,
    // their guard seeing the sums as they are: they are brought to the push
    // before it, with the lookback's rows, while all were finite.
    [[gnu::cold, gnu::noinline]] void go_eager() {
        if (!eager && pushes > window) bring(pushes - 1, pushes - 1 >= window + lookback ? pushes - lookback : window);
        eager = true;
    }
    // The count of the lookback's corrected volatilities at or below this
    // row's (v plain, m both margins of any two rows) with its tie bound: a
    // row whose plain volatility is further than m below (above) v counts
    // (does not); the others' corrected volatilities are compared. All are
    // compared once a return not finite has come.
    [[gnu::noinline]] std::size_t exact_rank(double v, double m) {
        const std::size_t n = window, L = lookback, t = pushes;
        const double lo = v - m, hi = v + m;
        auto open = [&](std::size_t j) {
            const double h = plain[(j - n) % L];
            return eager || !(h < lo || h > hi);
        };
        std::size_t k = 0, first = t;
        for (std::size_t j = t + 1 - L; j <= t; ++j) {
            if (open(j)) {
                first = first < j ? first : j;
            } else {
                k += plain[(j - n) % L] < lo;
            }
        }
        bring(t, first);
        const double w = ranked[(t - n) % L];
        const double tie = w + 2.0 * volatility_bound(corrected, w);
        for (std::size_t j = first; j <= t; ++j) k += open(j) && ranked[(j - n) % L] <= tie;
        return k;
    }
    // The corrected return of push j (j <= pushes, and within the prices
    // kept): its return with the rounding error of its prices' quotient.
    double corrected_at(std::size_t j) {
        const std::size_t c = taken.size(), back = pushes - j;
        const std::size_t at = slot >= back ? slot - back : slot + c - back;
        Kept& k = kept[at];
        if (k.j == j) return k.c;
        const double x = taken[at].x, p = taken[at == 0 ? c - 1 : at - 1].x;
        k = Kept{taken[at].r + quotient_error(x, p), j};
        return k.c;
    }
    // The corrected moments after push t (t <= pushes), and the corrected
    // volatilities of the rows of pushes first .. t (first >= window, within
    // the lookback of t) in `ranked`: carried on from `done` where it holds
    // those before it, else restarted at the last rebuild at or before first.
    [[gnu::noinline]] void bring(std::size_t t, std::size_t first) {
        if (done >= t && first >= valid_from) return;
        const std::size_t n = window;
        const std::size_t rebuild = first / n * n;
        std::size_t from = done + 1;
        if (!eager && (first < valid_from || done < rebuild) && rebuild <= t) {
            restart(rebuild);
            put(rebuild);
            from = rebuild + 1;
            valid_from = rebuild;
        }
        for (std::size_t j = from; j <= t; ++j) {
            corrected.push(corrected_at(j));
            put(j);
        }
        done = t;
    }
    // The corrected volatility after push j, at its row's place in `ranked`.
    void put(std::size_t j) {
        if (j >= window) ranked[(j - window) % lookback] = std::sqrt(sample_variance(corrected));
    }
    // The corrected moments after push R (a multiple of the window: a
    // scheduled rebuild, which sums them again from the window), as the
    // pushes since reset leave them: the window before it, its runs of equal
    // values and of two values, and push R itself. The runs are those after
    // `done` carried on where that is near, else fed from n + 2 pushes before
    // R (or from the first): both are held at n + 1, and the value before a
    // run of n or more equal ones changes nothing after it. Only while every
    // return pushed is finite (the guard's count of steps with sums not
    // finite is then zero).
    void restart(std::size_t R) {
        const std::size_t n = window;
        TwoValueRun two;
        SeriesWatch watch;
        std::size_t runs = R > n + 3 ? R - n - 2 : 1;
        if (done < R && done >= runs) {
            two = corrected.two;
            watch.last = corrected.watch.last;
            watch.run = corrected.watch.run;
            runs = done + 1;
        }
        corrected.reset();
        const std::size_t held = R > n ? R - n : 1;
        for (std::size_t j = runs < held ? runs : held; j < R; ++j) {
            const double c = corrected_at(j);
            if (j >= runs) {
                two.value(c, watch, n);
                watch.value(c, n);
            }
            if (j >= held) corrected.window.push_back(c);
        }
        corrected.two = two;
        corrected.watch = watch;
        corrected.since_rebuild = n - 1;
        corrected.anchored = true;
        corrected.push(corrected_at(R));
    }
    // ln(x / p) - ln(q) for the rounded quotient q = x / p, to first order
    // the quotient's relative error (x - q p) / x, the remainder taken
    // exactly. Where a price or the quotient lies beyond 2^900 or below
    // 2^-900, whose exact product could leave the normal range, none is taken.
    static double quotient_error(double x, double p) {
        const double q = x / p;
        const auto inside = [](double y) { return y < 0x1p900 && y > 0x1p-900; };
        if (!(inside(x) && inside(p) && inside(q))) return 0.0;
        const exact::Pair qp = exact::two_product(q, p);
        return ((x - qp.hi) - qp.lo) / x;
    }

    // The rounding bound of the volatility w of a full window of corrected
    // returns. Each is within about u |r| of the exact return of its prices
    // (u = 2^-53: the logarithm, the correction's addition), moving a sample
    // deviation by at most sqrt(n / (n - 1)) <= 2 times that, |r| taken at
    // most |K| + sqrt(S2 / n). And the running sums, since their last exact
    // rebuild (at most n pushes, two steps each on S1 and S2), carry up to
    // 2n u S2max on S2 and, through the mean, about 4n u S2max more (S2max
    // the largest S2 since that rebuild, as the sums' watch keeps it), the
    // rebuild and the formula a few u S2: the variance within
    // e = 8 (n + 1) u S2max / (n - 1), and w within e / max(w, sqrt(e))
    // (nothing when e is 0). The bounds of two volatilities that close are
    // alike, so two of them tie within twice the bound of one. A worst-case
    // count (margin()'s) gives the sums up to ((9n + 2) / (n - 1) + 1) u
    // S2max, the recompute's own n - 1 additions and their share through the
    // mean taken: an eighth above e for wide windows, where rounding that
    // adds up alike on every step is what it would take. The tie keeps e;
    // the margin rests on its own count, not on e.
    static double volatility_bound(const AnchoredMoments& m, double w) {
        constexpr double u = 0x1p-53;
        const double n = static_cast<double>(m.period());
        const double rms = std::fabs(m.anchor) + std::sqrt(m.s2 / n);
        const double watched = m.watch.floor / (n * AnchoredMoments::tolerance);
        const double s2max = watched > m.s2 ? watched : m.s2;
        const double e = 8.0 * (n + 1.0) * u * s2max / (n + -1.0);
        const double root = std::sqrt(e);
        const double sums = e > 0.0 ? e / (w > root ? w : root) : 0.0;
        return 4.0 * u * rms + sums;
    }
    std::optional<Answer> update(const Candle& c) { return step(c.close); }
    void reset() {
        closes.reset();
        last.reset();
        returns.reset();
        history.reset();
        corrected.reset();
        for (Kept& k : kept) k.j = none;
        slot = 0;
        pushes = 0;
        done = 0;
        valid_from = 0;
        eager = false;
        ranked_next = 0;
        reach_lap = reach_before = 0.0;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return window + lookback; }
    std::tuple<std::size_t, std::size_t> windows() const { return {window, lookback}; }
};

}  // namespace brenzo::core
