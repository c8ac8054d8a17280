#include "core/indicators/momentum/awesome_oscillator.hpp"

#include <cmath>
#include <cstdint>
#include <new>

#include "core/blocks/period_checks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> AwesomeOscillatorState::step(double high, double low) {
    const double m = midpoint(high, low);
    if (!is_finite(m)) return std::nullopt;
    // Both means take the same values, so their runs move alike, and the
    // slow window is the longer: the fast mean's test of an ordinary value
    // serves both.
    std::optional<double> f, s;
    if (fast_mean.pair.two.moved(m, fast_mean.mean.equal, fast)) [[likely]] {
        slow_mean.pair.two = fast_mean.pair.two;
        f = fast_mean.moved_step(m);
        s = slow_mean.moved_step(m);
    } else {
        f = fast_mean.full_step(m);
        s = slow_mean.full_step(m);
    }
    if (!f || !s) return std::nullopt;
    const double d = *f - *s;
    if (std::fabs(d) <= SMALL_DIFFERENCE * (std::fabs(*f) + std::fabs(*s))) [[unlikely]]
        return small_difference(*f, *s);
    return d;
}

namespace {
// A mean whose bits are its window's already (equal values, two values
// counted) stays; another is its window summed again.
double window_mean(const TwoValueMean& m, double plain) {
    const std::size_t n = m.period();
    if (n == 1 || m.mean.equal.level_at(n) || m.pair.holds_two(n)) return plain;
    return (m.mean.resum() + 0.0) / static_cast<double>(n);
}
}  // namespace

double AwesomeOscillatorState::small_difference(double f, double s) const {
    return window_mean(fast_mean, f) - window_mean(slow_mean, s);
}

Result<AwesomeOscillatorState> awesome_oscillator_new(std::size_t fast, std::size_t slow) {
    if (Status e = check_periods(fast, slow)) return *e;
    if (fast >= slow) return CoreError::invalid_period("AO fast period must be strictly less than slow");
    if (fast > MAX_PERIOD || slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return AwesomeOscillatorState{TwoValueMean(fast), TwoValueMean(slow), fast, slow};
}

Result<AwesomeOscillator> AwesomeOscillator::create(std::size_t fast, std::size_t slow) {
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(fast, slow);
    if (!s) return s.error();
    return AwesomeOscillator{std::move(s).value()};
}

}  // namespace brenzo::core
