/*
 * Scales a simple average up and down by a fixed fraction to form upper, middle and lower bands: a
 * mean of 200 with percent 0.025 gives 205, 200 and 195.
 */
#include "core/indicators/ma_envelope.hpp"


namespace brenzo::core {

Result<MaEnvelope> MaEnvelope::create(std::size_t period, double percent) {
    if (Status e = check_multiplier(percent)) return *e;
    if (Status e = check_period(period)) return *e;
    MaEnvelope m;
    m.mean = RunningMean(period);
    m.percent = percent;
    return m;
}

std::optional<std::array<double, 3>> MaEnvelope::update(double x) {
    const std::optional<double> m = mean.step(x);
    if (!m) return std::nullopt;
    const double up = percent + 1.0;
    const double down = 1.0 - percent;
    return std::array<double, 3>{up * *m, *m, down * *m};
}


}  // namespace brenzo::core
