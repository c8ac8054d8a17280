// The CMO indicator: one CmoState behind the class.
#pragma once
#include <cstddef>
#include <optional>

#include "core/blocks/cmo_state.hpp"
#include "core/blocks/steady_runs.hpp"
#include "core/fast/dispatch.hpp"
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
    // Once the last period + 1 rows were all taken (so both changes of a row
    // are in the column) and the sums are finite, blocks on the kernel, each
    // judged in its own pass, the sums checked against the window inside it;
    // the window is written once at the end of a run. Rows before that, and a
    // block that fails, go through cmo_step. Values and state are those of
    // the step row by row.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
        assert_batch_lengths(n, out_n);
        const std::size_t p = s.period;
        std::size_t clean = 0;  // rows taken in a row just before the next row
        judged_road(
            n,
            [&](std::size_t) {
                const bool due = clean > p && is_finite(s.gain_sum) && is_finite(s.loss_sum);
                return due ? RoadAt::kernel : RoadAt::step;
            },
            [&](std::size_t i) {
                double g = s.gain_sum, l = s.loss_sum;
                std::size_t due = s.check.until();
                const std::size_t done =
                    fast::cmo_exact(in + i, n - i, p, &g, &l, &due, s.check.every, SUM_DRIFT, out + i);
                if (done > 0) take(in, i, done, g, l, due, out);
                clean += done;
                return done;
            },
            [&](std::size_t from, std::size_t to) {
                for (std::size_t i = from; i < to; ++i) {
                    const std::optional<double> v = cmo_step(s, in[i]);
                    out[i] = v ? *v : NO_VALUE;
                    clean = is_finite(in[i]) ? clean + 1 : 0;
                }
            });
    }
    // The state after the kernel's rows [j, j + done): the window from the
    // column, the sums it left and the rows to the next check.
    void take(const double* in, std::size_t j, std::size_t done, double g, double l, std::size_t due,
              const double* out) {
        const std::size_t p = s.period;
        const std::size_t end = j + done;
        const std::size_t keep = done < p ? done : p;
        if (keep == p) {
            s.pairs.clear();
            s.gainless = s.lossless = 0;
        }
        for (std::size_t r = end - keep; r < end; ++r) {
            const double d = in[r] - in[r - 1];
            if (s.pairs.full()) s.pairs.pop_front();
            s.hold({d > 0.0 ? d : 0.0, -d > 0.0 ? -d : 0.0});
        }
        s.gain_sum = g;
        s.loss_sum = l;
        s.check.reset();
        s.check.skip(s.check.every - due);
        s.prev = in[end - 1];
        s.last = out[end - 1];
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ready(); }
    std::size_t warmup_period() const { return s.period + 1; }
    std::size_t period() const { return s.period; }
    std::optional<double> value() const { return s.last; }
};

}  // namespace brenzo::core
