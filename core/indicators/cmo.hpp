// The CMO indicator: one CmoState behind the class.
#pragma once
#include <cstddef>
#include <optional>

#include "core/indicators/cmo_state.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Cmo {
    CmoState s;

    static Result<Cmo> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Cmo{CmoState(period)};
    }
    std::optional<double> update(double x) { return cmo_step(s, x); }
    // cmo_step per element, with its steady state (finite input and finite
    // sums over a full window) written out here on local sums, so the loop
    // stays inline and in registers. Finite sums mean every held pair is
    // finite, so removing the oldest keeps them finite and cmo_step's
    // recovery branch is never taken there.
    // Hand-fused: 2.4x the frame's row loop in benchmarks (1e6 rows).
    [[gnu::optimize("no-tree-slp-vectorize")]] void batch(const double* in, std::size_t n, double* out,
                                                          std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        std::size_t i = 0;
        while (i < n) {
            if (!(is_finite(in[i]) && s.prev && s.pairs.full() && is_finite(s.gain_sum) && is_finite(s.loss_sum))) {
                const std::optional<double> v = cmo_step(s, in[i]);
                out[i] = v ? *v : NO_VALUE;
                ++i;
                continue;
            }
            double g = s.gain_sum, l = s.loss_sum, prev = *s.prev, last = 0.0;
            std::size_t j = i;
            for (; j < n; ++j) {
                const double x = in[j];
                if (!is_finite(x)) break;
                const double d = x - prev;
                prev = x;
                const CmoMove old = s.pairs.pop_front();
                g = g - old.gain;
                l = l - old.loss;
                const double gain = d > 0.0 ? d : 0.0;
                const double loss = -d > 0.0 ? -d : 0.0;
                s.pairs.push_back({gain, loss});
                g = g + gain;
                l = l + loss;
                const double t = g + l;
                last = t == 0.0 ? 0.0 : ((g - l) * 100.0) / t;
                out[j] = last;
            }
            s.gain_sum = g;
            s.loss_sum = l;
            s.prev = prev;
            if (j > i) s.last = last;
            i = j;
        }
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.period + 1; }
    std::size_t period() const { return s.period; }
    std::optional<double> value() const { return s.last; }
};

}  // namespace brenzo::core
