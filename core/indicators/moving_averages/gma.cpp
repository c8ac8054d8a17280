#include "core/indicators/moving_averages/gma.hpp"

#include <cmath>

#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> gma_step(GmaState& s, double x) {
    if (!(is_finite(x) && x > 0.0)) return std::nullopt;
    if (s.logs.full()) s.log_sum = s.log_sum - s.logs.pop_front();
    const double l = std::log(x);
    s.logs.push_back(l);
    s.log_sum = l + s.log_sum;
    if (++s.since_rebuild >= s.period) {
        double sum = -0.0;
        for (std::size_t i = 0; i < s.logs.size(); ++i) sum = sum + s.logs[i];
        s.log_sum = sum;
        s.since_rebuild = 0;
    }
    if (!s.logs.full()) return std::nullopt;
    return std::exp(s.log_sum / static_cast<double>(s.period));
}

Result<Gma> Gma::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    Gma g;
    g.state.logs = Ring<double>(period);
    g.state.period = period;
    return g;
}


}  // namespace brenzo::core
