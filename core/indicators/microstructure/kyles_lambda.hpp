// Kyle's lambda: the least-squares slope of the midpoint change on the signed
// trade size over the last `window` trades, cov(x, y) / var(x) with population
// moments. The sums are taken about an anchor that is re-centred on the window
// mean, with an exact rebuild, every `window` pairs. Whether x or y is the
// same all through the window is told by the run of equal values ending with
// the newest, not by the sums: a window of one signed size has no variance,
// one of one midpoint change no covariance, whatever the sums have kept of
// pairs that left.
#pragma once
#include <cstddef>
#include <optional>

#include "core/inputs/trade.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct KylesLambda : QuotedTradeInput<KylesLambda> {
    struct Pair {
        double x, y;
    };
    std::optional<double> prev_mid;
    Ring<Pair> pairs;
    double kx = 0.0, ky = 0.0;
    bool anchor_set = false;
    double sum_dev_x = 0.0, sum_dev_y = 0.0, sum_sq_dev_x = 0.0, sum_cross_dev = 0.0;
    std::size_t pushes_since_rebuild = 0;
    SeriesWatch x_run, y_run;  // the runs of equal x and of equal y

    static Result<KylesLambda> create(std::size_t window) {
        if (window < 2) return CoreError::invalid_period("kyle's lambda needs window >= 2");
        if (window > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        KylesLambda s;
        s.pairs = Ring<Pair>(window);
        return s;
    }
    std::optional<double> step(const Trade& t) {
        if (!prev_mid) {
            prev_mid = t.mid;
            return std::nullopt;
        }
        const double y = t.mid - *prev_mid;
        prev_mid = t.mid;
        return push(signed_size(t), y);
    }
    std::optional<double> push(double x, double y) {
        if (pairs.full()) {
            const Pair o = pairs.pop_front();
            const double a = o.x - kx, b = o.y - ky;
            sum_dev_x -= a;
            sum_dev_y -= b;
            sum_sq_dev_x -= a * a;
            sum_cross_dev -= a * b;
        }
        pairs.push_back(Pair{x, y});
        const std::size_t n = pairs.capacity();
        x_run.value(x, n);
        y_run.value(y, n);
        if (!anchor_set) {
            kx = x;
            ky = y;
            anchor_set = true;
        }
        const double a = x - kx, b = y - ky;
        sum_sq_dev_x += a * a;
        sum_dev_x += a;
        sum_dev_y += b;
        sum_cross_dev += a * b;
        if (++pushes_since_rebuild >= pairs.capacity()) rebuild();
        if (!pairs.full()) return std::nullopt;
        if (x_run.flat(n) || y_run.flat(n)) return 0.0;
        const double w = static_cast<double>(n);
        const double mx = sum_dev_x / w;
        double var = sum_sq_dev_x / w - mx * mx;
        if (!(var >= 0.0)) var = 0.0;
        if (var == 0.0) return 0.0;
        const double my = sum_dev_y / w;
        const double cov = sum_cross_dev / w - mx * my;
        return cov / var;
    }
    void rebuild() {
        const std::size_t m = pairs.size();
        double sx = 0.0, sy = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            sx = sx + pairs[i].x;
            sy = sy + pairs[i].y;
        }
        kx = sx / static_cast<double>(m);
        ky = sy / static_cast<double>(m);
        anchor_set = true;
        sum_dev_x = sum_dev_y = sum_sq_dev_x = sum_cross_dev = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            const double a = pairs[i].x - kx, b = pairs[i].y - ky;
            sum_dev_x += a;
            sum_dev_y += b;
            sum_sq_dev_x += a * a;
            sum_cross_dev += a * b;
        }
        pushes_since_rebuild = 0;
    }
    void reset() {
        prev_mid.reset();
        pairs.clear();
        kx = ky = 0.0;
        anchor_set = false;
        sum_dev_x = sum_dev_y = sum_sq_dev_x = sum_cross_dev = 0.0;
        pushes_since_rebuild = 0;
        x_run.reset();
        y_run.reset();
    }
    bool is_ready() const { return pairs.full(); }
    std::size_t warmup_period() const { return pairs.capacity() + 1; }
};

}  // namespace brenzo::core
