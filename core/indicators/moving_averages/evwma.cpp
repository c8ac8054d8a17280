#include "core/indicators/moving_averages/evwma.hpp"

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> evwma_step(EvwmaState& s, double p, double v) {
    if (s.pairs.full()) s.volume_sum = s.volume_sum - s.pairs.pop_front().volume;
    s.pairs.push_back({p, v});
    s.volume_sum = s.volume_sum + v;
    if (!s.pairs.full()) return std::nullopt;
    const double sum = s.volume_sum;
    double r;
    if (!(sum <= 0.0)) {
        const double prev = s.value ? *s.value : p;
        r = (p * v + (sum - v) * prev) / sum;
    } else {
        if (s.value) return s.value;
        r = p;
    }
    s.value = r;
    return r;
}

Result<Evwma> Evwma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    Evwma e;
    e.state.pairs = Ring<PriceVolume>(period);
    e.state.period = period;
    return e;
}

}  // namespace brenzo::core
