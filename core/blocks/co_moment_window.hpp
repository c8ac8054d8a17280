// The last n pairs (a, b) of two series with their running co-moment sums:
// sa = sum (a - Ka), sb = sum (b - Kb), saa, sbb and sab of the products of
// those deviations. The anchors Ka and Kb move to the window means at an exact
// rebuild every n accepted pairs; a SumGuard recomputes the sums off that
// schedule where their residue would show (a flat series, one that has just
// come to hold only two values, an outlier that has left, an overflowing term
// that has left). Shared by the correlation, beta
// and covariance classes of the pair and risk families.
#pragma once
#include <cmath>
#include <cstddef>

#include "core/blocks/lap_batch.hpp"
#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Product-moment correlation from window sums over n pairs: population
// variances clamped at 0, 0.0 when either is zero, the covariance over the
// root of the variance product, clamped to [-1, 1] (a NaN passes). Where that
// product overflows or is subnormal the roots are taken one by one, so that
// series near 1e100 (or near 1e-160) still correlate.
double correlation_readout(double sa, double sb, double saa, double sbb, double sab, double n);

// A spread that has fallen below CO_MOMENT_NEAR_FLAT times the watch's floor
// (2^-12 of the largest sum since the last recompute) may carry a residue of
// the sums that left of up to 2^-41 of it, where the floor alone lets 2^-27
// pass: a near-flat tail after a walk (a quote cycling a tick or two) would
// answer off what a fresh object answers for most of a window. The window is
// then recomputed. Windows of fewer than CO_MOMENT_NEAR_FLAT_FROM pairs keep
// the floor alone: there a spread that small comes by chance on any walk,
// and the rebuild every n pairs clears a residue within a few rows.
inline constexpr double CO_MOMENT_NEAR_FLAT = 0x1p14;
inline constexpr std::size_t CO_MOMENT_NEAR_FLAT_FROM = 8;

struct CoMomentPair {
    double a;
    double b;
};

struct AnchoredCoMoments {
    Ring<CoMomentPair> ring;  // oldest first
    double anchor_a = 0.0;
    double anchor_b = 0.0;
    double sa = 0.0;
    double sb = 0.0;
    double saa = 0.0;
    double sbb = 0.0;
    double sab = 0.0;
    std::size_t since_rebuild = 0;
    bool anchor_set = false;
    std::size_t period = 1;
    SeriesWatch watch_a;
    SeriesWatch watch_b;
    TwoValueRun two_a;
    TwoValueRun two_b;
    SumGuard guard;
    std::size_t wild_left = 0;  // pushes until the last term of push_term beyond 2^510 leaves
    double near_share = 1.0;    // CO_MOMENT_NEAR_FLAT, or 1 for a short window
    double count = 1.0;         // the period as a double, and times the tolerance
    double count_tolerance = SPREAD_TOLERANCE_SQUARES;

    AnchoredCoMoments() = default;
    // The caller has validated n (n >= 1).
    explicit AnchoredCoMoments(std::size_t n)
        : ring(n), period(n), near_share(n >= CO_MOMENT_NEAR_FLAT_FROM ? CO_MOMENT_NEAR_FLAT : 1.0),
          count(static_cast<double>(n)), count_tolerance(static_cast<double>(n) * SPREAD_TOLERANCE_SQUARES) {}

    // Feeds one pair; false (and nothing changed) when a or b is not finite.
    // A pair with a value at or above SQUARE_BURST_BOUND, whose square or
    // product after an anchor may pass the largest double, makes its step
    // the first of the guard's count of steps with sums not finite, set
    // after the step (a window of such pairs alone may be summed again
    // around one of them and come out finite): where it takes the sums past
    // the largest double, the count reaches the period's end, and the window
    // is recomputed, on the step it leaves.
    [[gnu::always_inline]] bool push(double a, double b) {
        if (!below_square_burst(a) || !below_square_burst(b)) {
            if (!is_finite(a) || !is_finite(b)) return false;
            guard.bad_steps = 0;
            add(a, b);
            guard.bad_steps = 1;
            return true;
        }
        add(a, b);
        return true;
    }
    // Feeds one pair whatever it holds: for terms formed from accepted
    // inputs (a change, a log return) that may have overflowed. The sums are
    // not finite while a term beyond 2^510 (whose square may overflow) or an
    // infinite one is in the window, and are recomputed as soon as the last
    // such term has left.
    [[gnu::always_inline]] void push_term(double a, double b) {
        if (!(std::fabs(a) <= 0x1p510 && std::fabs(b) <= 0x1p510)) [[unlikely]]
            wild_left = period + 1;
        add(a, b);
        if (wild_left != 0 && --wild_left == 0) [[unlikely]]
            recentre();
    }
    [[gnu::always_inline]] void add(double a, double b) {
        two_a.step(a, watch_a, period);
        two_b.step(b, watch_b, period);
        if (ring.full()) {
            const CoMomentPair old = ring.replace_front({a, b});
            const double ua = old.a - anchor_a;
            const double ub = old.b - anchor_b;
            sa = sa - ua;
            sb = sb - ub;
            saa = saa - ua * ua;
            sbb = sbb - ub * ub;
            sab = sab - ub * ua;
        } else {
            ring.push_back({a, b});
        }
        if (!anchor_set) {
            anchor_a = a;
            anchor_b = b;
            anchor_set = true;
        }
        const double ta = a - anchor_a;
        const double tb = b - anchor_b;
        sa = sa + ta;
        sb = sb + tb;
        saa = ta * ta + saa;
        sbb = tb * tb + sbb;
        sab = tb * ta + sab;
        const double nf = count;
        watch_a.grown(saa, count_tolerance);
        watch_b.grown(sbb, count_tolerance);
        if (++since_rebuild >= period) {
            // A window of two rebuilds every other pair: in line.
            if (period == 2)
                recentre_two();
            else
                recentre();
            since_rebuild = 0;
        }
        if (near_flat(sa, saa, watch_a.floor * near_share, nf) || near_flat(sb, sbb, watch_b.floor * near_share, nf) || watch_a.run == period ||
            watch_b.run == period || two_a.just_two(period) || two_b.just_two(period) || !(sab - sab == 0.0))
            [[unlikely]]
            settle();
    }
    // Exact recomputation around the window means (a flat series around its
    // value), restarting the rebuild schedule.
    void rebuild() {
        recentre();
        since_rebuild = 0;
    }
    // The same recomputation off the schedule.
    void recentre();
    // recentre() of a window of two pairs, written out: the same operations
    // in the same order.
    [[gnu::always_inline]] void recentre_two() {
        const CoMomentPair p0 = ring[0], p1 = ring[1];
        const double ka = watch_a.flat(2) ? p1.a : ((0.0 + p0.a) + p1.a) / 2.0;
        const double kb = watch_b.flat(2) ? p1.b : ((0.0 + p0.b) + p1.b) / 2.0;
        anchor_a = ka;
        anchor_b = kb;
        anchor_set = true;
        const double ja0 = p0.a - ka, jb0 = p0.b - kb;
        const double ja1 = p1.a - ka, jb1 = p1.b - kb;
        sa = (0.0 + ja0) + ja1;
        sb = (0.0 + jb0) + jb1;
        saa = (0.0 + ja0 * ja0) + ja1 * ja1;
        sbb = (0.0 + jb0 * jb0) + jb1 * jb1;
        sab = (0.0 + jb0 * ja0) + jb1 * ja1;
        const bool lost_a = watch_a.recomputed(sa, saa, 2.0, 2.0 * SPREAD_TOLERANCE_SQUARES);
        const bool lost_b = watch_b.recomputed(sb, sbb, 2.0, 2.0 * SPREAD_TOLERANCE_SQUARES);
        guard.idle = lost_a || lost_b;
    }
    bool full() const { return ring.full(); }
    std::size_t size() const { return ring.size(); }
    // The correlation of a full window.
    double correlation() const {
        return correlation_readout(sa, sb, saa, sbb, sab, static_cast<double>(period));
    }
    // Population moments of a full window (divisor n); the variances are
    // 0.0 where rounding leaves them negative or NaN.
    double mean_a() const { return anchor_a + sa / static_cast<double>(period); }
    double mean_b() const { return anchor_b + sb / static_cast<double>(period); }
    double variance_a() const { return clamped_variance(sa, saa); }
    double variance_b() const { return clamped_variance(sb, sbb); }
    double covariance() const {
        const double n = static_cast<double>(period);
        return sab / n - (sa / n) * (sb / n);
    }
    void reset();
    // Full and just rebuilt on schedule, no overflowing term pending: where
    // the lap kernel may start.
    bool at_lap_start() const { return ring.full() && since_rebuild == 0 && wild_left == 0; }

private:
    void settle();
    // recentre() of a window of three pairs, written out (the same
    // operations in the same order): a cents grid makes one often.
    void recentre_three();
    // The spread n s2 - s1^2 below the floor (times the near-flat share), or
    // not finite (or overflowing): worth a closer look.
    [[gnu::always_inline]] static bool near_flat(double s1, double s2, double floor, double n) {
        const double spread = s2 * n - s1 * s1;
        return !(spread >= floor && spread <= 1.7976931348623157e308);
    }
    double clamped_variance(double s1, double s2) const {
        const double n = static_cast<double>(period);
        const double v = s2 / n - (s1 / n) * (s1 / n);
        return v > 0.0 ? v : 0.0;
    }
};

// What the lap kernel answers for a full window.
enum class CoMomentReadout : int { Correlation = 0, SlopeOnB = 1, Covariance = 2 };

// The lap kernel over the pairs (a[i], b[i]) from i = 0, the window just
// rebuilt on schedule over the pairs -p .. 0: answers the pairs it took,
// their readouts in out, the window left as they leave it. u holds twice
// fast::lap_scratch(p) values.
std::size_t co_moment_laps(AnchoredCoMoments& w, const double* a, const double* b, std::size_t n,
                           CoMomentReadout kind, double* u, double* out);

// A pair class's batch over (a[i], b[i]), bit for bit its step: step(a, b)
// is the class's update, `kind` the readout the lap kernel computes for it.
// The lap kernel takes independent laps side by side, which the row-by-row
// step cannot (benchmarks/).
template <class Step>
void co_moment_batch(AnchoredCoMoments& w, const double* a, const double* b, std::size_t n, double* out,
                     CoMomentReadout kind, Step&& step) {
    const std::size_t p = w.period;
    const std::unique_ptr<double[]> u = lap_scratch(p, n, 2);
    lap_batch(
        n, p, p, u != nullptr,
        [&](std::size_t i) {
            const std::optional<double> v = step(a[i], b[i]);
            out[i] = v ? *v : NO_VALUE;
            return is_finite(a[i]) && is_finite(b[i]);
        },
        [&] { return w.at_lap_start(); },
        [&](std::size_t i) { return co_moment_laps(w, a + i, b + i, n - i, kind, u.get(), out + i); });
}

}  // namespace brenzo::core
