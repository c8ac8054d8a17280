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
// sum, and the sum goes on from the window's own. A window whose
// contributions the decimals make sum to zero (closes cycling over a few
// prices in whole cycles, the volume held) answers exactly 0.0: a sum within
// a screen of the bar's volume times its close times the window is summed
// again, and one within the rounding of its contributions is zero, the sum
// going on from the window's own.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/window_sum.hpp"
#include "core/blocks/zero_spread.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Tsv {
    // The scalar part of the state besides the window: the step works on it
    // by reference, so a batch runs on a local copy kept in registers.
    struct Lane {
        bool has_prev = false;
        double prev_close = 0.0;
        SumCheck check;
        SeriesWatch watch;  // the run of equal contributions ending with the newest
        TwoValueRun two;
        double screen = 0.0;  // SPREAD_SCREEN times the window
    };
    WindowSum window;  // the contributions, their running sum and count of nonzero ones
    Lane s;

    static Result<Tsv> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        Tsv t;
        t.window = WindowSum(period);
        t.s.check = SumCheck(period);
        t.s.screen = SPREAD_SCREEN * static_cast<double>(period);
        return t;
    }
    // The window summed again, where within the rounding of its
    // contributions it sums to zero; else NaN.
    [[gnu::cold, gnu::noinline]] static double cancelled_sum(const Ring<double>& values) {
        double e = -0.0, a = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            e = e + values[i];
            a = a + std::fabs(values[i]);
        }
        return std::fabs(e) <= SPREAD_TIE * a && a < INFINITY ? e : NAN;
    }
    // One bar; answers false while there is no value.
    [[gnu::always_inline]] static bool step(Lane& s, WindowSum& w, double close, double volume, double& out) {
        if (!s.has_prev) {
            s.has_prev = true;
            s.prev_close = close;
            return false;
        }
        const double x = volume * (close - s.prev_close);
        s.prev_close = close;
        const std::size_t n = w.period();
        // Only a window of three or more reads the run of two values.
        if (n >= 3) s.two.step(x, s.watch, n);
        w.push(x);
        // The ring handed to the cold calls and back: a batch's local window
        // then never escapes, and its sums stay in registers.
        if (s.check.due()) [[unlikely]] {
            Ring<double> values = std::move(w.values);
            w.sum = checked_sum(w.sum, values);
            w.values = std::move(values);
        }
        if (s.two.just_two(n)) [[unlikely]]
            w.rebuild();
        w.settle_zero();
        if (!w.full()) return false;
        out = w.sum;
        if (std::fabs(out) <= s.screen * (volume * std::fabs(close)) && out != 0.0) [[unlikely]] {
            // Within the rounding of its contributions the window sums to
            // zero: the running sum takes the window's own.
            Ring<double> values = std::move(w.values);
            const double e = cancelled_sum(values);
            w.values = std::move(values);
            if (e == e) {
                w.sum = e;
                out = 0.0;
            }
        }
        return true;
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
        WindowSum w = std::move(window);
        Status status = std::nullopt;
        for (std::size_t i = 0; i < n; ++i) {
            if (!(is_finite(c[i]) && is_finite(v[i]) && v[i] >= 0.0)) [[unlikely]] {
                status = candle_check(c[i], c[i], c[i], c[i], v[i]);
                break;
            }
            double r;
            out[i] = step(local, w, c[i], v[i], r) ? r : NO_VALUE;
        }
        s = local;
        window = std::move(w);
        return status;
    }
    void reset() {
        window.reset();
        const SumCheck check(window.period());
        const double screen = s.screen;
        s = Lane{};
        s.check = check;
        s.screen = screen;
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return window.period(); }
};

}  // namespace brenzo::core
