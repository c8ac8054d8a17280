/*
 * Maintains integer pair counts over a sliding window, so an update compares the leaving and the
 * entering pair with the members instead of comparing all members with each other. The counts
 * always describe exactly the pairs held in the ring, which is why both must change together.
 */
#include "core/indicators/statistics/kendall_tau.hpp"

#include <cmath>

#include "core/blocks/period_checks.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

Result<KendallTau> KendallTau::create(std::size_t period) {
    if (Status e = check_min_period(period, 2, "Kendall tau needs period >= 2")) return *e;
    KendallTau k;
    k.pairs = Ring<CoMomentPair>(period);
    k.period_ = period;
    return k;
}

// A pair tied in both series goes into both tie counts. Against the members (1, 1) and (2, 3), the
// pair (3, 2) is concordant with the first and discordant with the second.
void KendallTau::count_against(double a, double b, std::int64_t sign) {
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const double v = pairs[i].a, w = pairs[i].b;
        if (a == v) {
            ties_x += sign;
            if (b == w) ties_y += sign;
        } else if (b == w) {
            ties_y += sign;
        } else if ((a > v) == (b > w)) {
            concordant += sign;
        } else {
            discordant += sign;
        }
    }
}

std::optional<double> KendallTau::update(double x, double y) {
    if (!is_finite(x) || !is_finite(y)) return std::nullopt;
    if (pairs.full()) {
        // The oldest pair is taken out before it is counted off, and the new one is counted before
        // it goes in, so neither is compared with itself.
        const CoMomentPair old = pairs.pop_front();
        count_against(old.a, old.b, -1);
    }
    count_against(x, y, 1);
    pairs.push_back({x, y});
    if (!pairs.full()) return std::nullopt;
    const std::uint64_t k = period_ - 1;
    // Number of pairs of members: period 3 gives 2 * 3 / 2 = 3. With two concordant, one
    // discordant and no ties, tau is 1 / sqrt(9).
    const double total = static_cast<double>(k * (k + 1) / 2);
    const double t = (total - static_cast<double>(ties_y)) * (total - static_cast<double>(ties_x));
    double tau = 0.0;
    // t is zero when all values of one series are equal; tau then stays 0 instead of dividing by
    // zero.
    if (t != 0.0) {
        tau = static_cast<double>(concordant - discordant) / std::sqrt(t);
        if (tau < -1.0) tau = -1.0;
        if (tau > 1.0) tau = 1.0;
    }
    last = tau;
    return tau;
}

}  // namespace brenzo::core
