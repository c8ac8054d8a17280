// Vortex: sums of the vortex movements and the true range over the last
// period transitions. The sums are plain running sums, rebuilt as the
// windowed sums are (SumCheck), so a spike that has left the window counts
// no more; a sum whose entries in the window are all zero (its newest
// nonzero entry has left) is exactly zero, whatever rounding the running sum
// has kept.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/rolling_sum.hpp"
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
    // The previous bar's high, low and close, the only fields read of it;
    // candles are checked, so the true range takes the form without NaN.
    double prev_high = 0.0;
    double prev_low = 0.0;
    double prev_close = 0.0;
    bool has_prev = false;
    std::optional<std::array<double, 2>> last;
    Ring<Entry> window;
    std::size_t n = 14;
    double sum_plus = 0.0;
    double sum_minus = 0.0;
    double sum_tr = 0.0;
    std::size_t pushes = 0;  // entries since construction or reset
    // The push of each sum's newest nonzero entry (0: none yet); the window's
    // entries of that sum are all zero once it is n or more pushes back.
    std::size_t plus_at = 0;
    std::size_t minus_at = 0;
    std::size_t tr_at = 0;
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
        const double ph = prev_high, pl = prev_low, pc = prev_close;
        prev_high = c.high;
        prev_low = c.low;
        prev_close = c.close;
        if (!has_prev) [[unlikely]] {
            has_prev = true;
            return std::nullopt;
        }
        if (window.full()) {
            const Entry old = window.pop_front();
            sum_plus = sum_plus - old.vm_plus;
            sum_minus = sum_minus - old.vm_minus;
            sum_tr = sum_tr - old.tr;
        }
        const Entry e{std::fabs(c.high - pl), std::fabs(c.low - ph), true_range_finite(c.high, c.low, pc)};
        window.push_back(e);
        sum_plus = sum_plus + e.vm_plus;
        sum_minus = sum_minus + e.vm_minus;
        sum_tr = e.tr + sum_tr;
        ++pushes;
        plus_at = e.vm_plus > 0.0 ? pushes : plus_at;
        minus_at = e.vm_minus > 0.0 ? pushes : minus_at;
        tr_at = e.tr > 0.0 ? pushes : tr_at;
        if (check.due()) [[unlikely]]
            rebuild();
        if (!window.full()) return std::nullopt;
        if (pushes - tr_at >= n || sum_tr == 0.0)
            last = std::array<double, 2>{0.0, 0.0};
        else
            last = std::array<double, 2>{(pushes - plus_at < n ? sum_plus : 0.0) / sum_tr,
                                         (pushes - minus_at < n ? sum_minus : 0.0) / sum_tr};
        return last;
    }
    // The columns' rows checked a chunk at a time (the rows before a bad one
    // stay applied); the steady rows, a full window's, with the state in
    // locals: the step's arithmetic row by row.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double* h = cols[0].data();
        const double* l = cols[1].data();
        const double* c = cols[2].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n * 2, out_len);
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
        double sp = sum_plus, sm = sum_minus, st = sum_tr;
        double ph = prev_high, pl = prev_low, pc = prev_close;
        std::size_t t = pushes, pa = plus_at, ma = minus_at, ta = tr_at;
        std::size_t left = check.left;
        const std::size_t p = n;
        double vp = 0.0, vm = 0.0;
        for (; i < end; ++i) {
            const double hi = h[i], lo = l[i], cl = c[i];
            const Entry old = w.pop_front();
            sp = sp - old.vm_plus;
            sm = sm - old.vm_minus;
            st = st - old.tr;
            const Entry e{std::fabs(hi - pl), std::fabs(lo - ph), true_range_finite(hi, lo, pc)};
            w.push_back(e);
            ph = hi;
            pl = lo;
            pc = cl;
            sp = sp + e.vm_plus;
            sm = sm + e.vm_minus;
            st = e.tr + st;
            ++t;
            pa = e.vm_plus > 0.0 ? t : pa;
            ma = e.vm_minus > 0.0 ? t : ma;
            ta = e.tr > 0.0 ? t : ta;
            if (--left == 0) [[unlikely]] {
                left = check.every;
                window = std::move(w);
                sum_plus = sp;
                sum_minus = sm;
                sum_tr = st;
                rebuild();
                sp = sum_plus;
                sm = sum_minus;
                st = sum_tr;
                w = std::move(window);
            }
            const bool none = (t - ta >= p) | (st == 0.0);
            vp = none ? 0.0 : (t - pa < p ? sp : 0.0) / st;
            vm = none ? 0.0 : (t - ma < p ? sm : 0.0) / st;
            out[2 * i] = vp;
            out[2 * i + 1] = vm;
        }
        last = std::array<double, 2>{vp, vm};
        window = std::move(w);
        sum_plus = sp;
        sum_minus = sm;
        sum_tr = st;
        prev_high = ph;
        prev_low = pl;
        prev_close = pc;
        pushes = t;
        plus_at = pa;
        minus_at = ma;
        tr_at = ta;
        check.left = left;
    }
    [[gnu::cold, gnu::noinline]] void rebuild() {
        const std::size_t k = window.size();
        sum_plus = checked_sum(sum_plus, k, [&](std::size_t i) { return window[i].vm_plus; });
        sum_minus = checked_sum(sum_minus, k, [&](std::size_t i) { return window[i].vm_minus; });
        sum_tr = checked_sum(sum_tr, k, [&](std::size_t i) { return window[i].tr; });
    }
    void reset() {
        has_prev = false;
        last.reset();
        window.clear();
        sum_plus = sum_minus = sum_tr = 0.0;
        pushes = plus_at = minus_at = tr_at = 0;
        check.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};

}  // namespace brenzo::core
