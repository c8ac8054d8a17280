#include "core/indicators/momentum/accelerator_oscillator.hpp"

#include <cstdint>
#include <new>

#include "core/indicators/momentum/awesome_oscillator.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<AcceleratorOscillator> AcceleratorOscillator::create(std::size_t ao_fast, std::size_t ao_slow,
                                                            std::size_t signal_period) {
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(ao_fast, ao_slow);
    if (!s) return s.error();
    if (Status e = check_period(signal_period)) return *e;
    return AcceleratorOscillator{std::move(s).value(), TwoValueMean(signal_period), ao_fast, ao_slow, signal_period};
}

std::optional<double> AcceleratorOscillator::update(const Candle& c) {
    std::optional<double> v = ao.step(c.high, c.low);
    if (!v) return std::nullopt;
    std::optional<double> g = signal.step(*v);
    if (!g) return std::nullopt;
    return *v - *g;
}

}  // namespace brenzo::core
