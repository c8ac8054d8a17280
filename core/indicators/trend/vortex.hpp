// Vortex: sums of the vortex movements and the true range over the last
// period transitions. The sums are plain running sums, rebuilt as the
// windowed sums are (SumCheck) and summed again at once where a spike leaves
// them (spike_left), so a spike that has left the window counts no more; a
// sum whose entries in the window are all zero (its newest
// nonzero entry has left) is exactly zero, whatever rounding the running sum
// has kept. The entries are magnitudes, so a sum that an overflow burst has
// carried past the largest double is +inf (NaN only as an infinite entry
// leaves it): a rest not finite sums the window again too, so the sums are
// the window's again on the step the burst leaves.
#pragma once
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/spike.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct Vortex {
    struct Entry {
        double vm_plus;
        double vm_minus;
        double tr;
    };
    // What a transition advances besides the window: the previous bar's
    // high, low and close (the only fields read of it; candles are checked,
    // so the true range takes the form without NaN), the running sums, the
    // entries since construction or reset and the push of each sum's newest
    // nonzero entry (0: none yet; the window's entries of that sum are all
    // zero once it is n or more pushes back). The step and the batch's
    // steady rows both advance it, the batch on a copy in locals.
    struct Run {
        double prev_high = 0.0;
        double prev_low = 0.0;
        double prev_close = 0.0;
        double sum_plus = 0.0;
        double sum_minus = 0.0;
        double sum_tr = 0.0;
        std::size_t pushes = 0;
        std::size_t plus_at = 0;
        std::size_t minus_at = 0;
        std::size_t tr_at = 0;

        [[gnu::always_inline]] void seen(double hi, double lo, double cl) {
            prev_high = hi;
            prev_low = lo;
            prev_close = cl;
        }
        // The transition from the previous bar to (hi, lo, cl) enters w, its
        // oldest entry leaving first when w is full (one step of the ring).
        // True where that entry was a spike that has left a sum
        // (spike_left), or a rest is not finite: the caller sums the window
        // again.
        [[gnu::always_inline]] bool enter(Ring<Entry>& w, double hi, double lo, double cl) {
            const Entry e{std::fabs(hi - prev_low), std::fabs(lo - prev_high), true_range_finite(hi, lo, prev_close)};
            seen(hi, lo, cl);
            bool spike = false;
            if (w.full()) [[likely]] {
                const Entry gone = w.replace_front(e);
                sum_plus = sum_plus - gone.vm_plus;
                sum_minus = sum_minus - gone.vm_minus;
                sum_tr = sum_tr - gone.tr;
                // spike_left on each sum; the entries are magnitudes (no
                // entry is negative), so |gone| is the entry itself. A rest
                // of +inf (a sum a burst carried past the largest double) or
                // NaN (an infinite entry has left) takes the rests' total past
                // DBL_MAX, as finite rests do only where a burst is in.
                spike = (gone.tr * SPIKE_SHARE > std::fabs(sum_tr)) |
                        (gone.vm_plus * SPIKE_SHARE > std::fabs(sum_plus)) |
                        (gone.vm_minus * SPIKE_SHARE > std::fabs(sum_minus)) |
                        !((sum_tr + sum_plus) + sum_minus <= DBL_MAX);
            } else {
                w.push_back(e);
            }
            sum_plus = sum_plus + e.vm_plus;
            sum_minus = sum_minus + e.vm_minus;
            sum_tr = e.tr + sum_tr;
            ++pushes;
            plus_at = e.vm_plus > 0.0 ? pushes : plus_at;
            minus_at = e.vm_minus > 0.0 ? pushes : minus_at;
            tr_at = e.tr > 0.0 ? pushes : tr_at;
            return spike;
        }
        // (VI+, VI-) of a full window of n transitions.
        [[gnu::always_inline]] std::array<double, 2> ratios(std::size_t n) const {
            const bool none = (pushes - tr_at >= n) | (sum_tr == 0.0);
            return {none ? 0.0 : (pushes - plus_at < n ? sum_plus : 0.0) / sum_tr,
                    none ? 0.0 : (pushes - minus_at < n ? sum_minus : 0.0) / sum_tr};
        }
    };
    Run run;
    bool has_prev = false;
    std::optional<std::array<double, 2>> last;
    Ring<Entry> window;
    std::size_t n = 14;
    SumCheck check;

    static Result<Vortex> create(std::size_t period) {
        if (period == 0) return CoreError::period_zero();
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        Vortex v;
        v.window = Ring<Entry>(period);
        v.n = period;
        v.check = SumCheck(period);
        return v;
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) {
        if (!has_prev) [[unlikely]] {
            run.seen(c.high, c.low, c.close);
            has_prev = true;
            return std::nullopt;
        }
        const bool spike = run.enter(window, c.high, c.low, c.close);
        if (check.due() | spike) [[unlikely]]
            spike ? resum() : rebuild();
        if (!window.full()) return std::nullopt;
        const std::array<double, 2> v = run.ratios(n);
        last = v;
        return v;
    }
    // The columns' rows checked a chunk at a time (the rows before a bad one
    // stay applied); the steady rows, a full window's, with the state in
    // locals.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len, 2);
        return hlc_valid_runs(h, l, c, n, [&](std::size_t from, std::size_t count) {
            std::size_t i = from;
            const std::size_t end = from + count;
            for (; i < end && !window.full(); ++i) put_answer(out + 2 * i, update(hlc_bar(h[i], l[i], c[i])));
            if (i < end) steady_rows(h, l, c, i, end, out);
        });
    }
    void steady_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                     double* out) {
        Ring<Entry> w = std::move(window);
        Run r = run;
        SumCheck k = check;
        const std::size_t p = n;
        std::array<double, 2> v{};
        for (; i < end; ++i) {
            const bool spike = r.enter(w, h[i], l[i], c[i]);
            if (k.due() | spike) [[unlikely]] {
                window = std::move(w);
                run = r;
                spike ? resum() : rebuild();
                r = run;
                w = std::move(window);
            }
            v = r.ratios(p);
            out[2 * i] = v[0];
            out[2 * i + 1] = v[1];
        }
        last = v;
        window = std::move(w);
        run = r;
        check = k;
    }
    [[gnu::cold, gnu::noinline]] void rebuild() {
        const std::size_t k = window.size();
        run.sum_plus = checked_sum(run.sum_plus, k, [&](std::size_t i) { return window[i].vm_plus; });
        run.sum_minus = checked_sum(run.sum_minus, k, [&](std::size_t i) { return window[i].vm_minus; });
        run.sum_tr = checked_sum(run.sum_tr, k, [&](std::size_t i) { return window[i].tr; });
    }
    // The three sums of the window summed again, oldest first from -0.0.
    [[gnu::cold, gnu::noinline]] void resum() {
        double p = -0.0, m = -0.0, t = -0.0;
        for (std::size_t i = 0; i < window.size(); ++i) {
            p = p + window[i].vm_plus;
            m = m + window[i].vm_minus;
            t = t + window[i].tr;
        }
        run.sum_plus = p;
        run.sum_minus = m;
        run.sum_tr = t;
    }
    void reset() {
        run = Run{};
        has_prev = false;
        last.reset();
        window.clear();
        check.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
