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
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/spike.hpp"
#include "core/blocks/zero_spread.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Tsv {
    // The scalar part of the state besides the window: the step works on it
    // by reference, so a batch runs on a local copy kept in registers.
    struct Lane {
        bool has_prev = false;
        double prev_close = 0.0;
        double sum = 0.0;           // the running sum of the window
        std::size_t bad_steps = 0;  // consecutive steps whose rest was not finite
        SumCheck check;
        SeriesWatch watch;  // the run of equal contributions ending with the newest
        TwoValueRun two;
        double screen = 0.0;  // SPREAD_SCREEN times the window
    };
    Ring<double> window;  // the contributions, oldest first
    Lane s;

    static Result<Tsv> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        Tsv t;
        t.window = Ring<double>(period);
        t.s.check = SumCheck(period);
        t.s.screen = SPREAD_SCREEN * static_cast<double>(period);
        return t;
    }

    // The oldest m values of the window summed oldest first from -0.0.
    static double exact(const Ring<double>& w, std::size_t m) {
        double e = -0.0;
        for (std::size_t i = 0; i < m; ++i) e = e + w[i];
        return e;
    }
    [[gnu::cold, gnu::noinline]] static double exact(const Ring<double>& w) { return exact(w, w.size()); }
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
    // f on the ring handed over and back: a batch's local ring then never
    // escapes to the cold calls, and its indices stay in registers.
    template <class F>
    [[gnu::always_inline]] static auto lend(Ring<double>& w, F&& f) {
        Ring<double> r = std::move(w);
        const auto v = f(std::as_const(r));
        w = std::move(r);
        return v;
    }

    // The running sum and its count of bad steps after a window took x (its
    // newest value now). A rest (the sum less the value that left, or the
    // sum itself while the window fills) that is not finite counts a bad
    // step; once it has stayed so for a lap of the window, the rest is the
    // values before x summed again. A sum that a spike has left (NaN, while
    // the window fills) is the window summed again.
    struct Resum {
        double sum;
        std::size_t bad_steps;
    };
    [[gnu::cold, gnu::noinline]] static Resum resum(const Ring<double>& w, double gone, double rest, double x,
                                                    std::size_t bad_steps) {
        const std::size_t n = w.capacity();
        if (is_finite(rest)) {
            bad_steps = 0;
        } else if (++bad_steps >= n) {
            rest = exact(w, w.size() - 1);
            bad_steps = 0;
        }
        double sum = x + rest;
        if (spike_left(gone, sum) && n > 1) sum = exact(w, w.size());
        return {sum, bad_steps};
    }
    // Every contribution of the window (x its newest) is zero. The run of
    // equal contributions tells it for a window of three or more, which
    // alone feeds it.
    [[gnu::always_inline]] static bool all_zero(const Lane& s, const Ring<double>& w, double x) {
        if (x != 0.0) return false;
        if (w.capacity() >= 3) return s.watch.run >= w.size();
        return w.size() == 1 || w.front() == 0.0;
    }
    // The window's rules once its sum has taken x: the check of the running
    // sum every RESEED_LAPS laps, a window that has just come to hold at
    // most two contributions summed again, one of zeros summing to zero.
    [[gnu::always_inline]] static void settle(Lane& s, Ring<double>& w, double x, bool checked) {
        if (checked) s.sum = lend(w, [&](const Ring<double>& r) { return checked_sum(s.sum, r); });
        if (s.two.just_two(w.capacity())) s.sum = lend(w, [](const Ring<double>& r) { return exact(r); });
        if (all_zero(s, w, x)) s.sum = 0.0;
    }

    // One bar; answers false while there is no value.
    [[gnu::always_inline]] static bool step(Lane& s, Ring<double>& w, double close, double volume, double& out) {
        if (!s.has_prev) [[unlikely]] {
            s.has_prev = true;
            s.prev_close = close;
            return false;
        }
        const double x = volume * (close - s.prev_close);
        s.prev_close = close;
        const std::size_t n = w.capacity();
        // Only a window of three or more reads the run of two values.
        if (n >= 3) s.two.step(x, s.watch, n);
        if (w.full()) [[likely]] {
            const double old = w.replace_front(x);
            const double rest = s.sum - old;
            const double sum = x + rest;
            // One test for a rest or sum not finite and a spike that has left.
            if (std::fabs(sum) >= std::fabs(old) * SPIKE_SHARE && std::fabs(sum) <= std::numeric_limits<double>::max())
                [[likely]] {
                s.sum = sum;
                s.bad_steps = 0;
            } else {
                const Resum r = lend(w, [&](const Ring<double>& v) { return resum(v, old, rest, x, s.bad_steps); });
                s.sum = r.sum;
                s.bad_steps = r.bad_steps;
            }
            const bool checked = s.check.due();
            // The rules after the check need a run of n at most two values
            // (a window of zeros is one) in a window of three or more, and a
            // zero in a smaller one.
            if (checked || (n >= 3 ? s.two.run >= n : x == 0.0)) [[unlikely]]
                settle(s, w, x, checked);
        } else {
            w.push_back(x);
            const Resum r = lend(w, [&](const Ring<double>& v) { return resum(v, 0.0, s.sum, x, s.bad_steps); });
            s.sum = r.sum;
            s.bad_steps = r.bad_steps;
            settle(s, w, x, s.check.due());
            if (!w.full()) return false;
        }
        out = s.sum;
        if (std::fabs(out) <= s.screen * (volume * std::fabs(close)) && out != 0.0) [[unlikely]] {
            // Within the rounding of its contributions the window sums to
            // zero: the running sum takes the window's own.
            const double e = lend(w, [](const Ring<double>& r) { return cancelled_sum(r); });
            if (e == e) {
                s.sum = e;
                out = 0.0;
            }
        }
        return true;
    }
    // The step of a full window on a row where no rule fires: the plain
    // running sum, the rules' tests taken on the new state before any of it
    // is kept. Answers false, having changed nothing, where a rule may fire.
    // Wide: a window of three or more, whose runs the rules read (a window
    // of zeros is a run of equal values); a smaller one is of zeros where
    // the new contribution and the one before it are.
    // The running sum's tests on a full window taking x, then the new state
    // kept; `zeros`: the window is then of zeros, and sums to zero.
    template <bool Wide>
    [[gnu::always_inline]] static bool keep(Lane& s, Ring<double>& w, double close, double volume, double x,
                                            const TwoValueRun& two, const LevelRun& watch, bool zeros, double& out) {
        const std::size_t n = w.capacity();
        const double old = w.front();
        double sum = x + (s.sum - old);
        SumCheck check = s.check;
        // A sum not finite (or a rest not finite: the sum is then not
        // either), or one a spike has left, which a window of one keeps.
        const bool spike = (Wide || n > 1) && !(std::fabs(sum) >= std::fabs(old) * SPIKE_SHARE);
        if (spike || !(std::fabs(sum) <= std::numeric_limits<double>::max()) || check.due()) [[unlikely]]
            return false;
        if (zeros) sum = 0.0;
        if (std::fabs(sum) <= s.screen * (volume * std::fabs(close)) && sum != 0.0) [[unlikely]]
            return false;
        s.prev_close = close;
        if constexpr (Wide) {
            s.two = two;
            static_cast<LevelRun&>(s.watch) = watch;
        }
        w.replace_front(x);
        s.sum = sum;
        s.bad_steps = 0;
        s.check = check;
        out = sum;
        return true;
    }
    template <bool Wide>
    [[gnu::always_inline]] static bool plain(Lane& s, Ring<double>& w, double close, double volume, double& out) {
        if (!w.full()) [[unlikely]]
            return false;
        const std::size_t n = w.capacity();
        const double x = volume * (close - s.prev_close);
        if constexpr (Wide) {
            TwoValueRun two = s.two;
            SeriesWatch watch = s.watch;
            two.step(x, watch, n);
            // A window of at most two values: one that has just come to
            // hold them is the step's; after it, a bounce goes on plainly,
            // and a window of zeros sums to zero.
            if (two.run >= n) [[unlikely]] {
                if (two.run == n) return false;
                return keep<Wide>(s, w, close, volume, x, two, watch, x == 0.0 && watch.run >= n, out);
            }
            return keep<Wide>(s, w, close, volume, x, two, watch, false, out);
        } else {
            return keep<Wide>(s, w, close, volume, x, s.two, s.watch, x == 0.0 && (n == 1 || w.back() == 0.0), out);
        }
    }
    [[gnu::always_inline]] static bool plain(Lane& s, Ring<double>& w, double close, double volume, double& out) {
        return w.capacity() >= 3 ? plain<true>(s, w, close, volume, out) : plain<false>(s, w, close, volume, out);
    }
    [[gnu::always_inline]] std::optional<double> step(double close, double volume) {
        double v;
        if (plain(s, window, close, volume, v)) [[likely]]
            return v;
        return stepped(close, volume);
    }
    // A row that may fire a rule, or a window still filling.
    [[gnu::noinline]] std::optional<double> stepped(double close, double volume) {
        double v;
        if (step(s, window, close, volume, v)) return v;
        return std::nullopt;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return step(c.close, c.volume); }
    // The rows in order, each checked as a candle of that close and volume
    // before it is applied; a failing row ends the batch (the rows before it
    // applied).
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const double *c = cols[0].data(), *v = cols[1].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        Lane local = s;
        Ring<double> w = std::move(window);
        Status status = std::nullopt;
        for (std::size_t i = 0; i < n; ++i) {
            if (!(is_finite(c[i]) && is_finite(v[i]) && v[i] >= 0.0)) [[unlikely]] {
                status = candle_check(c[i], c[i], c[i], c[i], v[i]);
                break;
            }
            double r;
            if (plain(local, w, c[i], v[i], r)) [[likely]]
                out[i] = r;
            else
                out[i] = step(local, w, c[i], v[i], r) ? r : NO_VALUE;
        }
        s = local;
        window = std::move(w);
        return status;
    }
    void reset() {
        window.clear();
        const SumCheck check(period());
        const double screen = s.screen;
        s = Lane{};
        s.check = check;
        s.screen = screen;
    }
    bool is_ready() const { return window.full(); }
    std::size_t warmup_period() const { return period() + 1; }
    std::size_t period() const { return window.capacity(); }
};

}  // namespace brenzo::core
