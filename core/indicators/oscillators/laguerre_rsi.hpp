// Laguerre RSI: Ehlers' four-stage Laguerre filter, with the RSI taken over
// the differences between adjacent stages. Over a halt the stages close in
// on the price; once they are apart by no more than their own rounding (a
// few units in the last place of the price, more as gamma nears 1) their
// differences say nothing of the exact ones, and the value they had stays.
#pragma once
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct LaguerreRsi {
    std::optional<double> last;
    double gamma = 0.5;
    double one_minus_gamma = 0.5;
    double l0 = 0.0, l1 = 0.0, l2 = 0.0, l3 = 0.0;
    bool seeded = false;
    // The rounding of the stages, relative to the price: at rest their three
    // differences add up to a few units of 2^-52 over 1 - gamma (under 5
    // measured over many prices and gammas); sixteen over 1 - gamma bounds it.
    double flat_factor = 0.0;

    static Result<LaguerreRsi> create(double gamma) {
        if (!is_finite(gamma) || !(gamma >= 0.0 && gamma <= 1.0))
            return CoreError::invalid_period("LaguerreRSI gamma must be a finite value in [0, 1]");
        LaguerreRsi s;
        s.gamma = gamma;
        s.one_minus_gamma = 1.0 - gamma;
        s.flat_factor = 16.0 * 0x1p-52 / s.one_minus_gamma;
        return s;
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        if (!seeded) {
            l0 = l1 = l2 = l3 = x;
            seeded = true;
            last = 50.0;
            return last;
        }
        const double g = gamma;
        const double p0 = l0, p1 = l1, p2 = l2, p3 = l3;
        l0 = p0 * g + x * one_minus_gamma;
        l1 = p1 * g + (p0 - g * l0);
        l2 = p2 * g + (p1 - g * l1);
        l3 = p3 * g + (p2 - g * l2);
        double up = 0.0, down = 0.0;
        const double stages[4] = {l0, l1, l2, l3};
        for (int i = 0; i < 3; ++i) {
            const double a = stages[i], b = stages[i + 1];
            if (a >= b) up = up + (a - b);
            else down = down + (b - a);
        }
        double out;
        if (up + down <= flat_factor * std::fabs(x)) [[unlikely]] {
            out = *last;
        } else if (up + down <= 0.0) {
            out = 50.0;
        } else {
            out = (up * 100.0) / (up + down);
            if (out < 0.0) out = 0.0;
            if (out > 100.0) out = 100.0;
        }
        last = out;
        return out;
    }
    void reset() {
        last.reset();
        l0 = l1 = l2 = l3 = 0.0;
        seeded = false;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 1; }
    double gamma_value() const { return gamma; }
};

}  // namespace brenzo::core
