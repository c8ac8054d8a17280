/*
 * Turns each finite input into a dominant cycle length, held between min_period and max_period.
 * The step filters the input into a ring, correlates the newest three outputs with three at each
 * lag, and projects the correlations from lag 3 up onto a cosine and sine per candidate period.
 * The smoothed powers and their decaying maximum carry over between inputs, so inputs must come in
 * order. Fading filter values may be held scaled up, and go back to true scale before the filter
 * takes an input that ends the halt or bounce.
 */
#include "core/blocks/period_checks.hpp"
#include "core/indicators/cycles/autocorrelation_periodogram.hpp"

#include <cmath>
#include <cstdint>

namespace brenzo::core {

namespace {

double angle(std::size_t lag, std::size_t period) {
    return (static_cast<double>(lag) * TWO_PI) / static_cast<double>(period);
}

}  // namespace

bool autocorr_table_fits(std::size_t min_period, std::size_t max_period) {
    // For 10 to 48 there are 46 lags, and 65536 / 46 gives 1424, so the 39 periods fit.
    const std::size_t lags = max_period - 2;
    if (lags > AUTOCORR_TABLE_LIMIT) return false;
    return max_period - min_period + 1 <= AUTOCORR_TABLE_LIMIT / lags;
}

Result<AutocorrelationPeriodogram> AutocorrelationPeriodogram::create(std::size_t min_period,
                                                                      std::size_t max_period) {
    if (Status e = check_periods(min_period, max_period)) return *e;
    if (min_period < 4 || max_period <= min_period)
        return CoreError::invalid_period("autocorrelation periodogram needs AvgLength < min_period < max_period");
    if (max_period <= 10) return CoreError::invalid_period("lp_period must be strictly less than hp_period");
    // max_period sizes the ring and the two per-lag buffers; the trigonometric
    // table is built only where it fits its own limit.
    if (Status e = check_window_limits(max_period)) return *e;

    AutocorrelationPeriodogramState s;
    s.roofing = RoofingCore(OnePoleHighPass(static_cast<double>(max_period)), SUPER_SMOOTHER_10);
    // The oldest value read is at newest - max_period - 2, which is index 0 in a full ring of this
    // size.
    s.filtered = Ring<double>(max_period + 3);
    s.power.assign(max_period + 1, 0.0);
    s.corr.assign(max_period + 1, 0.0);
    if (autocorr_table_fits(min_period, max_period)) {
        // Rows run by period and hold lags from 3 up; the step's row offset relies on this order.
        s.table.reserve((max_period - min_period + 1) * (max_period - 2));
        for (std::size_t p = min_period; p <= max_period; ++p)
            for (std::size_t n = 3; n <= max_period; ++n) {
                const double t = angle(n, p);
                s.table.push_back({std::cos(t), std::sin(t)});
            }
    }
    s.min_period = min_period;
    s.max_period = max_period;
    return AutocorrelationPeriodogram{std::move(s)};
}

// The table and period bounds stay, as they depend only on create's arguments. corr needs no
// clearing because the step rewrites every lag before reading it.
void AutocorrelationPeriodogramState::reset() {
    roofing.reset();
    pair.reset();
    filtered.clear();
    for (double& v : power) v = 0.0;
    max_power = 0.0;
    last.reset();
    lift.reset();
    bounce_lift.reset();
}

// Called with a full ring, so the filter's memory is all held.
template <class F>
void AutocorrelationPeriodogramState::each_filtered(F&& f) {
    f(roofing.hp.hp1);
    f(*roofing.smoother.x1);
    f(*roofing.smoother.f1);
    f(*roofing.smoother.f2);
    for (std::size_t i = 0; i < filtered.size(); ++i) f(filtered[i]);
}

// The high-pass output and the smoother's last input are left out, since they keep their size on a
// bounce.
template <class F>
void AutocorrelationPeriodogramState::each_bouncing(F&& f) {
    f(pair.sum);
    f(*roofing.smoother.f1);
    f(*roofing.smoother.f2);
    for (std::size_t i = 0; i < filtered.size(); ++i) f(filtered[i]);
}

std::optional<double> autocorrelation_periodogram_step(AutocorrelationPeriodogramState& s, double x) {
    // A refused input leaves the state untouched.
    if (!is_finite(x)) return std::nullopt;
    OnePoleHighPass& hp = s.roofing.hp;
    const bool still = hp.x1 && x == *hp.x1;  // the high-pass is fed nothing
    // The lift has to go before peek, which reads the high-pass memory. still and cancels exclude
    // each other, so the two lifts are not held together.
    if (s.lift.lifted() && !still) [[unlikely]]
        s.lift.drop_all([&](auto&& f) { s.each_filtered(f); });
    const double h = hp.peek(x);
    if (!is_finite(h)) return std::nullopt;
    const bool back = s.pair.repeats(x);
    const bool cancels = back && !still && sum_cancelled(hp.hp1, h);
    if (s.bounce_lift.lifted() && !cancels) [[unlikely]]
        s.bounce_lift.drop_all([&](auto&& f) { s.each_bouncing(f); });
    // The pair needs the previous input and high-pass output, which commit overwrites.
    s.pair.advance(back, hp.x1, hp.hp1, h, 1.0 - hp.alpha);
    hp.commit(x, h);
    const double y = cancels ? s.roofing.smoother.step_with_midpoint(h, s.pair.sum * 0.5) : s.roofing.smoother.step(h);
    Ring<double>& ring = s.filtered;
    if (ring.full()) ring.pop_front();
    ring.push_back(y);
    if (!ring.full()) return std::nullopt;
    if ((still || cancels) && std::fabs(y) < AUTOCORR_FADE && y != 0.0) [[unlikely]] {
        if (still) s.lift.lift_all([&](auto&& f) { s.each_filtered(f); }, AUTOCORR_FADE);
        else s.bounce_lift.lift_all([&](auto&& f) { s.each_bouncing(f); }, AUTOCORR_FADE);
    }

    const std::size_t M = s.max_period, m = s.min_period;
    const std::size_t newest = ring.size() - 1;
    const double x0 = ring[newest], x1 = ring[newest - 1], x2 = ring[newest - 2];
    const double sx = ((0.0 + x0) + x1) + x2;
    const double sxx = x2 * x2 + (x1 * x1 + x0 * x0);
    for (std::size_t lag = 0; lag <= M; ++lag) {
        const double y0 = ring[newest - lag], y1 = ring[newest - lag - 1], y2 = ring[newest - lag - 2];
        const double sy = ((0.0 + y0) + y1) + y2;
        const double syy = y2 * y2 + (y1 * y1 + y0 * y0);
        const double sxy = x2 * y2 + (x1 * y1 + (x0 * y0 + 0.0));
        // The product of the two spreads is 0 for three equal values, and such a lag gets
        // correlation 0. For 1, 2, 3 against 2, 4, 6 it is 24 * 6 = 144, and the correlation is 12
        // / 12 = 1.
        const double d = (3.0 * syy - sy * sy) * (3.0 * sxx - sx * sx);
        s.corr[lag] = d > 0.0 ? (3.0 * sxy - sy * sx) / std::sqrt(d) : 0.0;
    }

    // The maximum decays before the new powers are compared with it, so no power exceeds it
    // afterwards.
    s.max_power = s.max_power * 0.995;
    const bool tabled = !s.table.empty();
    const std::size_t lags = M - 2;
    for (std::size_t p = m; p <= M; ++p) {
        double c = 0.0, sn = 0.0;
        // With min_period 10 and max_period 48, period 12 starts at entry 2 * 46 = 92.
        const AutocorrelationPeriodogramState::CosSin* row = tabled ? s.table.data() + (p - m) * lags : nullptr;
        for (std::size_t n = 3; n <= M; ++n) {
            double cs, sv;
            if (tabled) {
                cs = row[n - 3].cos;
                sv = row[n - 3].sin;
            } else {
                const double t = angle(n, p);
                cs = std::cos(t);
                sv = std::sin(t);
            }
            c = c + s.corr[n] * cs;
            sn = sn + s.corr[n] * sv;
        }
        const double q = sn * sn + c * c;
        // If q drops to 0, a power equal to the maximum falls to 0.42 of it after four inputs;
        // with no period left at half, the answer is min_period.
        s.power[p] = s.power[p] * 0.8 + (q * 0.2) * q;
        if (s.power[p] > s.max_power) s.max_power = s.power[p];
    }

    const double lo = static_cast<double>(m), hi = static_cast<double>(M);
    double dc = lo;
    if (s.max_power > 0.0) {
        double num = 0.0, den = 0.0;
        for (std::size_t p = m; p <= M; ++p) {
            const double v = s.power[p] / s.max_power;
            if (v >= 0.5) {
                // Weights 1.0 at period 20 and 0.5 at 21 give 30.5 / 1.5, about 20.33.
                num = num + static_cast<double>(p) * v;
                den = den + v;
            }
        }
        if (den > 0.0) {
            dc = num / den;
            // A weighted mean already lies between the bounds, so the clamps only catch rounding.
            if (dc < lo) dc = lo;
            if (dc > hi) dc = hi;
        }
    }
    s.last = dc;
    return dc;
}

}  // namespace brenzo::core
