// Elder ray: bull power (high minus an exponential average of the close) and
// bear power (low minus that average).
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/settled_level.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct ElderRay {
    std::size_t period_;
    ExponentialAverage average;
    InputHalt halt;  // an average settled on a close that holds still is that close

    static Result<ElderRay> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return ElderRay{period, ExponentialAverage(period), InputHalt{}};
    }
    std::optional<std::array<double, 2>> update(const Candle& c) {
        if (!is_finite(c.close)) return std::nullopt;
        const bool h = halt.take(c.close);
        std::optional<double> v = average.step(c.close);
        if (!v) return std::nullopt;
        const double e = h && settled_on(*v, c.close, settle_tolerance(period_)) ? c.close : *v;
        return std::array<double, 2>{c.high - e, c.low - e};
    }
    // The steps until the average is seeded; then blocks of rows: the
    // average's chain alone, then one pass for the halt's rule and the two
    // powers. The rows' rules judged before them.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const HlcColumns k = hlc_columns(cols, out_len, 2);
        return hlc_valid_runs(k.h, k.l, k.c, k.n, [&](std::size_t from, std::size_t count) {
            std::size_t i = from;
            const std::size_t end = from + count;
            for (; i < end && !average.seeded; ++i) put_answer(out + 2 * i, update(hlc_bar(k.h[i], k.l[i], k.c[i])));
            while (i < end) {
                const std::size_t m = end - i < BLOCK ? end - i : BLOCK;
                seeded_rows(k.h + i, k.l + i, k.c + i, m, out + 2 * i);
                i += m;
            }
        });
    }
    void reset() {
        average.reset();
        halt.reset();
    }
    bool is_ready() const { return average.seeded; }
    std::size_t warmup_period() const { return period_; }
    std::size_t period() const { return period_; }

private:
    static constexpr std::size_t BLOCK = 512;
    // Rows [0, m), m <= BLOCK, of valid bars once the average is seeded.
    void seeded_rows(const double* h, const double* l, const double* c, std::size_t m, double* out) {
        double v[BLOCK];
        const double alpha = average.alpha, d = average.one_minus_alpha;
        double t = average.value;
        for (std::size_t k = 0; k < m; ++k) {
            t = std::fma(alpha, c[k], d * t);
            v[k] = t;
        }
        average.value = t;
        powers(h, l, c, v, m, halt.previous, settle_tolerance(period_), out);
        halt.previous = c[m - 1];
    }
    // Each row's powers from its average v[k], the close where the close
    // repeats the one before it (`before` for row 0) and v[k] has settled on it.
    static void powers(const double* __restrict h, const double* __restrict l, const double* __restrict c,
                       const double* __restrict v, std::size_t m, double before, double tol,
                       double* __restrict out) {
        double p = before;
        for (std::size_t k = 0; k < m; ++k) {
            const double x = c[k];
            const double e = x == p && settled_on(v[k], x, tol) ? x : v[k];
            p = x;
            out[2 * k] = h[k] - e;
            out[2 * k + 1] = l[k] - e;
        }
    }
};

}  // namespace brenzo::core
