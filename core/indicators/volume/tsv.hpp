// Time segmented volume: the sum over the last `period` bars of
// volume * (close - previous close). A plain running sum, except that a sum an
// overflowing contribution has made infinite or NaN is rebuilt from the
// window once that contribution has left it, so the line heals, that the sum
// is rebuilt as the windowed sums are (SumCheck), so a finite spike that has
// left the window counts no more, that a window whose contributions are all
// zero (a halt, or bars without volume) sums to exactly zero, whatever
// rounding the running sum has kept, and that a window that has just come to
// hold at most two contributions (a close bouncing between two prices) is
// summed again: the residue of the motion before it is of the order of its
// sum, and the sum goes on from the window's own.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/rolling_sum.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Tsv {
    // The scalar part of the state: the step works on it by reference, so a
    // batch runs on a local copy kept in registers.
    struct Lane {
        bool has_prev = false;
        double prev_close = 0.0;
        double sum = 0.0;
        std::size_t nonzero = 0;    // contributions of the window that are not zero
        std::size_t bad_steps = 0;  // steps in a row with a sum that is not finite
        SumCheck check;
        SeriesWatch watch;  // the run of equal contributions ending with the newest
        TwoValueRun two;
    };
    Ring<double> window;  // the contributions, oldest first
    Lane s;

    static Result<Tsv> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        Tsv t;
        t.window = Ring<double>(period);
        t.s.check = SumCheck(period);
        return t;
    }
    // One bar; answers false while there is no value.
    [[gnu::always_inline]] static bool step(Lane& s, Ring<double>& w, double close, double volume, double& out) {
        if (!s.has_prev) {
            s.has_prev = true;
            s.prev_close = close;
            return false;
        }
        const double x = volume * (close - s.prev_close);
        s.prev_close = close;
        const std::size_t n = w.capacity();
        s.two.value(x, s.watch, n);
        s.watch.value(x, n);
        if (w.full()) {
            const double old = w.pop_front();
            s.sum = s.sum - old;
            s.nonzero -= old != 0.0;
        }
        // A sum turned infinite or NaN cannot recover by subtraction: it is
        // summed again once per lap, so it heals on the step where the term
        // that spoilt it has left.
        if (!is_finite(s.sum)) [[unlikely]] {
            if (++s.bad_steps >= n) {
                s.sum = exact(w);
                s.bad_steps = 0;
            }
        } else {
            s.bad_steps = 0;
        }
        w.push_back(x);
        s.sum = x + s.sum;
        s.nonzero += x != 0.0;
        if (s.check.due()) [[unlikely]]
            s.sum = checked_sum(s.sum, w);
        if (s.two.just_two(n)) [[unlikely]]
            s.sum = exact(w);
        if (s.nonzero == 0) s.sum = 0.0;
        if (!w.full()) return false;
        out = s.sum;
        return true;
    }
    // The window summed oldest first from -0.0.
    [[gnu::cold, gnu::noinline]] static double exact(const Ring<double>& w) {
        double e = -0.0;
        for (std::size_t i = 0; i < w.size(); ++i) e = e + w[i];
        return e;
    }
    std::optional<double> step(double close, double volume) {
        double v;
        if (step(s, window, close, volume, v)) return v;
        return std::nullopt;
    }
    std::optional<double> update(const Candle& c) { return step(c.close, c.volume); }
    // The rows in order, each checked as a candle of that close and volume
    // before it is applied; a failing row ends the batch (the rows before it
    // applied).
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const double *c = cols[0].data(), *v = cols[1].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        Lane local = s;
        Status status = std::nullopt;
        for (std::size_t i = 0; i < n; ++i) {
            if (!(is_finite(c[i]) && is_finite(v[i]) && v[i] >= 0.0)) [[unlikely]] {
                status = candle_check(c[i], c[i], c[i], c[i], v[i]);
                break;
            }
            double r;
            out[i] = step(local, window, c[i], v[i], r) ? r : NO_VALUE;
        }
        s = local;
        return status;
    }
    void reset() {
        window.clear();
        const SumCheck check(window.capacity());
        s = Lane{};
        s.check = check;
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return window.capacity(); }
};

}  // namespace brenzo::core
