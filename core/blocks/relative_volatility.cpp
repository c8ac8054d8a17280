/*
 * Turns a stream of values into an index of how much volatility falls on rises rather than falls.
 * Each finite value enters the moments window; once that is full, its deviation goes to one side
 * by the direction of the last change. The first n pairs seed two plain means, which later steps
 * smooth, so the first answer comes on finite value 2n - 1.
 */
#include "core/blocks/relative_volatility.hpp"

#include "core/blocks/bounded_ratio.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<RviVolState> rvi_vol_state_new(std::size_t period) {
    if (period == 0) return CoreError::period_zero();
    if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    // A window of one would be full on the first value, before any prev_close exists to compare
    // with.
    if (period == 1) return CoreError::invalid_period("RVI period must be >= 2");
    RviVolState s;
    s.moments = AnchoredMoments(period);
    s.up_seed.reserve(period);
    s.down_seed.reserve(period);
    s.period = period;
    return s;
}

std::optional<double> rvi_vol_step(RviVolState& s, double x) {
    if (!is_finite(x)) return std::nullopt;
    s.moments.push(x);
    if (!s.moments.full()) {
        s.prev_close = x;
        return std::nullopt;
    }
    BRZ_ASSERT(s.prev_close.has_value(), "prev_close is set on every input before this point");
    const double p = *s.prev_close;
    s.prev_close = x;
    const double sigma = s.moments.stddev();
    // An unchanged value credits neither side, so both averages decay.
    const double up = x > p ? sigma : 0.0;
    const double down = x < p ? sigma : 0.0;
    const double n = static_cast<double>(s.period);
    if (s.up_avg && s.down_avg) {
        s.up_avg = wilder_division_step(*s.up_avg, up, s.period);
        s.down_avg = wilder_division_step(*s.down_avg, down, s.period);
    } else {
        s.up_seed.push_back(up);
        s.down_seed.push_back(down);
        if (s.up_seed.size() < s.period) return std::nullopt;
        double u = -0.0, d = -0.0;
        for (double v : s.up_seed) u = u + v;
        for (double v : s.down_seed) d = d + v;
        // For 1, 2, 1 with period 2 the pairs are (0.5, 0) and (0, 0.5), so both averages start at
        // 0.25.
        s.up_avg = u / n;
        s.down_avg = d / n;
    }
    const double t = *s.down_avg + *s.up_avg;
    // Both averages fed nothing shrink alike and keep their exact ratio;
    // once faded they answer it as they had it.
    if (t < FADE_FLOOR && up + down == 0.0 && s.last) [[unlikely]]
        return s.last;
    // The 50.0 is the answer when both averages are 0, as on a constant series.
    const double index = percent_share(*s.up_avg, *s.down_avg, 50.0);
    s.last = index;
    return index;
}

std::optional<double> RviVolState::step(double x) { return rvi_vol_step(*this, x); }

void RviVolState::reset() {
    prev_close.reset();
    up_avg.reset();
    down_avg.reset();
    last.reset();
    moments.reset();
    up_seed.clear();
    down_seed.clear();
}

}  // namespace brenzo::core
