// RSX: the momentum and its absolute value, each through three double
// exponential smoothing stages; the ratio is mapped to [0, 100].
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/indicators/oscillators/rsi.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Rsx {
    std::optional<double> prev;
    std::size_t period = 14;
    double alpha = 0.1875;
    double one_minus_alpha = 0.8125;
    std::size_t count = 0;
    double mf[6] = {0, 0, 0, 0, 0, 0};
    double af[6] = {0, 0, 0, 0, 0, 0};
    double held = 50.0;  // the latest oscillator value, answered or not
    bool faded = false;  // the chains decayed past FADE_FLOOR on this stretch without change

    static Result<Rsx> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        Rsx r;
        r.period = period;
        r.alpha = 3.0 / (static_cast<double>(period) + 2.0);
        r.one_minus_alpha = 1.0 - r.alpha;
        return r;
    }
    double stage(double s, double& f, double& g) const {
        f = s * alpha + f * one_minus_alpha;
        g = g * one_minus_alpha + alpha * f;
        return f * 1.5 - g * 0.5;
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!prev) {
            prev = x;
            return std::nullopt;
        }
        const double m = x - *prev;
        const double q = std::fabs(m);
        prev = x;
        const double v = stage(stage(stage(m, mf[0], mf[1]), mf[2], mf[3]), mf[4], mf[5]);
        const double w = stage(stage(stage(q, af[0], af[1]), af[2], af[3]), af[4], af[5]);
        double r = w > 0.0 ? ((v / w) + 1.0) * 50.0 : 50.0;
        if (r < 0.0) r = 0.0;
        if (r > 100.0) r = 100.0;
        // Without momentum both chains decay alike, and their ratio is the
        // definition's until they fade into the subnormal range: then it is
        // rounding, and a step without change answers the value it had. Chains
        // that are exactly 0 without having faded (never moved, or period 1,
        // where w is |m|) answer the definition's 50.
        if (m != 0.0) {
            faded = false;
        } else if (std::fabs(v) < FADE_FLOOR && std::fabs(w) < FADE_FLOOR && (faded || v != 0.0 || w != 0.0))
            [[unlikely]] {
            faded = true;
            r = held;
        }
        held = r;
        ++count;
        if (count >= period) return r;
        return std::nullopt;
    }
    void reset() {
        auto r = create(period);
        BRZ_ASSERT(r.ok(), "length already validated");
        *this = std::move(r).value();
    }
    bool is_ready() const { return count >= period; }
    std::size_t warmup_period() const { return period + 1; }
    std::size_t length() const { return period; }
};

}  // namespace brenzo::core
