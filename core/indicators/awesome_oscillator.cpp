/*
 * Subtracts a slow mean of bar midpoints from a fast one, and builds two further indicators on
 * that difference. The histogram reports its change over a number of bars, and the accelerator
 * subtracts its own running mean from it. Both own a copy of the shared state and advance it once
 * per bar, so missing values pass through until it has warmed up.
 */
#include "core/indicators/awesome_oscillator.hpp"

#include <cstdint>
#include <new>

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Both means step before either result is tested; returning early after the first would leave the
// slow mean short of bars.
std::optional<double> AwesomeOscillatorState::step(double high, double low) {
    const double m = midpoint(high, low);
    std::optional<double> f = fast_mean.step(m);
    std::optional<double> s = slow_mean.step(m);
    if (!f || !s) return std::nullopt;
    return *f - *s;
}

// Zero is tested before the ordering, so a pair such as 0 and 0 reports a zero period rather than
// a wrong order.
Result<AwesomeOscillatorState> awesome_oscillator_new(std::size_t fast, std::size_t slow) {
    if (fast == 0 || slow == 0) return CoreError::period_zero();
    if (fast >= slow) return CoreError::invalid_period("AO fast period must be strictly less than slow");
    if (fast > MAX_PERIOD || slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return AwesomeOscillatorState{RunningMean(fast), RunningMean(slow), fast, slow};
}

Result<AwesomeOscillator> AwesomeOscillator::create(std::size_t fast, std::size_t slow) {
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(fast, slow);
    if (!s) return s.error();
    return AwesomeOscillator{std::move(s).value()};
}

Result<AwesomeOscillatorHistogram> AwesomeOscillatorHistogram::create(std::size_t fast, std::size_t slow,
                                                                      std::size_t sma_period) {
    if (sma_period == 0 || slow == 0 || fast == 0) return CoreError::period_zero();
    // awesome_oscillator_new makes the same test, but checking here first gives the error this
    // type's name.
    if (fast >= slow)
        return CoreError::invalid_period("AwesomeOscillatorHistogram fast must be strictly less than slow");
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(fast, slow);
    if (!s) return s.error();
    // Adding one to SIZE_MAX would wrap to a capacity of 0, so the request is treated as a failed
    // allocation.
    if (sma_period == SIZE_MAX) throw std::bad_alloc();
    Ring<double> history(sma_period + 1);
    return AwesomeOscillatorHistogram{std::move(history), std::move(s).value(), fast, slow, sma_period, false};
}

std::optional<double> AwesomeOscillatorHistogram::update(const Candle& c) {
    std::optional<double> v = ao.step(c.high, c.low);
    if (!v) return std::nullopt;
    history.push_back(*v);
    // The comparison needs sma_period + 1 values. With sma_period 5 the first result is the sixth
    // value minus the first, and the pop then leaves five for the next bar.
    if (history.size() <= sma_period) return std::nullopt;
    const double old = history.pop_front();
    ready = true;
    return *v - old;
}

Result<AcceleratorOscillator> AcceleratorOscillator::create(std::size_t ao_fast, std::size_t ao_slow,
                                                            std::size_t signal_period) {
    // The oscillator periods are checked before the signal period, so their error wins when both
    // are wrong.
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(ao_fast, ao_slow);
    if (!s) return s.error();
    if (Status e = check_period(signal_period)) return *e;
    return AcceleratorOscillator{std::move(s).value(), RunningMean(signal_period), ao_fast, ao_slow, signal_period};
}

std::optional<double> AcceleratorOscillator::update(const Candle& c) {
    std::optional<double> v = ao.step(c.high, c.low);
    if (!v) return std::nullopt;
    // The signal mean receives only real oscillator values, so its warm-up begins after that of
    // the oscillator. The current value is already included in the mean it is compared with.
    std::optional<double> g = signal.step(*v);
    if (!g) return std::nullopt;
    return *v - *g;
}

}  // namespace brenzo::core
