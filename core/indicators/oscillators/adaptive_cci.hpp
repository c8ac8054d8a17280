// Adaptive CCI: a CCI whose centre line is an adaptive average of the typical
// price, its speed set by the window's efficiency ratio.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/blocks/decimal_ties.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct AdaptiveCci {
    std::optional<double> centre;
    std::optional<double> last;
    Ring<double> window;
    std::size_t period = 20;
    double tp_bound = 0.0;  // the tie bound of the newest typical price

    static Result<AdaptiveCci> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        if (period == 1) return CoreError::invalid_period("adaptive CCI needs period >= 2");
        return AdaptiveCci{std::nullopt, std::nullopt, Ring<double>(period), period, 0.0};
    }
    std::optional<double> update(const Candle& c) {
        // Typical prices equal as decimals are one (tied_typical_price).
        const double tp = tied_typical_price(c.high, c.low, c.close, window.empty(), window.empty() ? 0.0 : window.back(),
                                             tp_bound);
        if (window.full()) [[likely]]
            window.replace_front(tp);
        else
            window.push_back(tp);
        if (!window.full()) [[unlikely]]
            return std::nullopt;
        const double n = static_cast<double>(period);
        const std::size_t m = window.size();
        // The path over the ring's runs of slots, the oldest's own step first:
        // |w0 - w0| is +0.0 for a finite w0 and leaves the sum's bits; an
        // infinite one takes the pairs by index.
        double path = 0.0;
        double prev = window.front();
        if (is_finite(prev)) [[likely]] {
            window.each([&](double v) {
                path = path + std::fabs(v - prev);
                prev = v;
            });
        } else {
            for (std::size_t i = 1; i < m; ++i) path = path + std::fabs(window[i] - window[i - 1]);
        }
        double ctr;
        if (centre) {
            const double p = *centre;
            double alpha;
            if (path > 0.0) {
                const double er = std::fabs(tp - window[0]) / path;
                const double sc = std::min(er, 1.0) * 0.6021505376344085 + 0.06451612903225806;
                alpha = sc * sc;
            } else {
                alpha = 0.004162330905306971;
            }
            ctr = alpha * (tp - p) + p;
        } else if (path == 0.0) {
            // A window of equal typical prices: its mean is tp itself (the
            // sum of the window need not divide back to it).
            ctr = tp;
        } else {
            double s = -0.0;
            window.each([&](double v) { s = s + v; });
            ctr = s / n;
        }
        centre = ctr;
        // Oldest first over the ring's two runs of slots (no wrap test a value).
        double dev = -0.0;
        window.each([&](double v) { dev = dev + std::fabs(v - ctr); });
        const double md = dev / n;
        last = md > 0.0 ? (tp - ctr) / (md * 0.015) : 0.0;
        return last;
    }
    void reset() {
        window.clear();
        tp_bound = 0.0;
        centre.reset();
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core
