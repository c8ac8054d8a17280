#include "core/indicators/momentum/dpo.hpp"

#include "core/blocks/spike.hpp"

namespace brenzo::core {

Result<Dpo> Dpo::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    const std::size_t shift = period / 2 + 1;
    const std::size_t g = period > shift + 1 ? period : shift + 1;
    return Dpo{0, 0.0, Ring<double>(g + 1), period, shift, g, 0.0, 0, LevelRun{}};
}

std::optional<double> Dpo::update(double x) {
    if (!is_finite(x)) return std::nullopt;
    equal.take(x);
    window.push_back(x);
    sum = x + sum;
    ++counter;
    const std::size_t len = window.size();
    bool spike = false;
    if (len > period_) {
        const double old = window[len - 1 - period_];
        sum = sum - old;
        spike = spike_left(old, sum);
    }
    if (window.size() > capacity) window.pop_front();
    // The exact re-sum every period inputs, and at once where a spike leaves.
    if ((counter >= period_) | spike) {
        const std::size_t m = window.size();
        const std::size_t from = m > period_ ? m - period_ : 0;
        double s = -0.0;
        for (std::size_t i = from; i < m; ++i) s = s + window[i];
        sum = s;
        counter = 0;
    }
    if (window.size() < capacity) return std::nullopt;
    value_ = window[window.size() - 1 - shift_] - equal.level(sum / static_cast<double>(period_), period_);
    has_value = 1;
    return value_;
}

}  // namespace brenzo::core
