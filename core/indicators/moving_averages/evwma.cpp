#include "core/indicators/moving_averages/evwma.hpp"

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> evwma_step(EvwmaState& s, double p, double v) {
    if (s.pairs.full()) {
        const double old = s.pairs.pop_front().volume;
        s.volume_sum = s.volume_sum - old;
        s.nonzero -= old != 0.0;
    }
    s.pairs.push_back({p, v});
    s.volume_sum = s.volume_sum + v;
    s.nonzero += v != 0.0;
    if (s.nonzero == 0) {
        s.volume_sum = 0.0;
    } else if (s.volume_sum <= 0.0) [[unlikely]] {
        // The window has volume that rounding took from the running sum:
        // its sum again, oldest first.
        double sum = -0.0;
        for (std::size_t i = 0; i < s.pairs.size(); ++i) sum = sum + s.pairs[i].volume;
        s.volume_sum = sum;
    }
    if (!s.pairs.full()) return std::nullopt;
    const double sum = s.volume_sum;
    double r;
    if (!(sum <= 0.0)) {
        const double prev = s.value ? *s.value : p;
        // A close equal to the average pulls it nowhere: the weighted mean of
        // two equal values is that value, which the formula's roundings need
        // not give back (0.000777 with a volume of 1e11 / 3).
        r = p == prev ? p : (p * v + (sum - v) * prev) / sum;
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
