#include "core/indicators/moving_averages/vwma.hpp"

#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

void VwmaState::reset() {
    value.reset();
    pairs.clear();
    pv_sum = 0.0;
    volume_sum = 0.0;
    price_sum = 0.0;
    pv_since_rebuild = 0;
    volume_since_rebuild = 0;
    price_since_rebuild = 0;
    volume_idle = 0;
    equal.reset();
}

void VwmaState::rebuild() {
    double pv = -0.0, vol = -0.0, pr = -0.0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const PriceVolume& e = pairs[i];
        pv = pv + e.price * e.volume;
        vol = vol + e.volume;
        pr = pr + e.price;
    }
    pv_sum = pv;
    volume_sum = vol;
    price_sum = pr;
}

std::optional<double> vwma_step(VwmaState& s, double p, double v) {
    if (s.pairs.full()) {
        const PriceVolume old = s.pairs.pop_front();
        s.pv_sum = s.pv_sum - old.price * old.volume;
        s.volume_sum = s.volume_sum - old.volume;
        s.price_sum = s.price_sum - old.price;
    }
    s.pairs.push_back({p, v});
    s.pv_sum = p * v + s.pv_sum;
    s.volume_sum = v + s.volume_sum;
    s.price_sum = p + s.price_sum;
    // The newest pairs in a row without volume: the window has none when they
    // are all of its pairs.
    s.volume_idle = zero_run(s.volume_idle, v == 0.0, s.period);
    const std::size_t run = s.equal.take(p);
    ++s.pv_since_rebuild;
    ++s.volume_since_rebuild;
    ++s.price_since_rebuild;
    if (s.pv_since_rebuild >= s.period) {
        s.rebuild();
        s.pv_since_rebuild = 0;
        s.volume_since_rebuild = 0;
        s.price_since_rebuild = 0;
    }
    if (s.volume_idle >= s.pairs.size()) {
        // No volume in the window: its volume sums are exactly zero.
        s.pv_sum = 0.0;
        s.volume_sum = 0.0;
    } else if (s.volume_sum <= 0.0) [[unlikely]] {
        // The window has volume that rounding took from the running sum.
        s.rebuild();
    }
    if (!s.pairs.full()) return std::nullopt;
    const double mean =
        s.volume_sum > 0.0 ? s.pv_sum / s.volume_sum : s.price_sum / static_cast<double>(s.period);
    const double r = run >= s.period ? p : mean;
    s.value = r;
    return r;
}

Result<Vwma> Vwma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return Vwma{VwmaState(period)};
}

}  // namespace brenzo::core
