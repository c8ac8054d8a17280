// TRIX: the one-bar percent change of a triple exponential average.
#pragma once
#include <cstddef>
#include <optional>

#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Trix {
    std::optional<double> previous;
    ExponentialAverage e1, e2, e3;
    std::size_t period;
    bool ready = false;

    static Result<Trix> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Trix{std::nullopt, ExponentialAverage(period), ExponentialAverage(period),
                    ExponentialAverage(period), period, false};
    }
    std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        std::optional<double> a = e1.step(x);
        if (!a || !is_finite(*a)) return std::nullopt;
        std::optional<double> b = e2.step(*a);
        if (!b || !is_finite(*b)) return std::nullopt;
        std::optional<double> c = e3.step(*b);
        if (!c) return std::nullopt;
        if (!previous) {
            previous = *c;
            return std::nullopt;
        }
        const double p = *previous;
        const double v = p == 0.0 ? 0.0 : ((*c - p) * 100.0) / p;
        previous = *c;
        ready = true;
        return v;
    }
    // Once the previous triple average exists and the first two averages are
    // finite, blocks on the kernel, each judged in its own pass; rows before
    // that, and a block that fails, go through the step. Values and state are
    // those of the step row by row.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        std::size_t i = 0;
        auto step_to = [&](std::size_t to) {
            for (; i < to; ++i) {
                const std::optional<double> v = update(in[i]);
                out[i] = v ? *v : NO_VALUE;
            }
        };
        while (i < n) {
            if (!(previous && is_finite(e1.value) && is_finite(e2.value))) {
                step_to(i + 1);
                continue;
            }
            double st[4] = {e1.value, e2.value, e3.value, *previous};
            const std::size_t done = fast::trix_exact(in + i, n - i, e1.alpha, e1.one_minus_alpha, st, out + i);
            if (done > 0) {
                e1.value = st[0];
                e2.value = st[1];
                e3.value = st[2];
                previous = st[3];
                ready = true;
                i += done;
            }
            if (i < n) step_to(n - i < 512 ? n : i + 512);
        }
    }
    void reset() {
        previous.reset();
        e1.reset();
        e2.reset();
        e3.reset();
        ready = false;
    }
    bool is_ready() const { return ready; }
    std::size_t warmup_period() const { return 3 * period - 1; }
};

}  // namespace brenzo::core
