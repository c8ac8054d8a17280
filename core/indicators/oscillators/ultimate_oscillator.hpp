// Ultimate oscillator: buying pressure over true range in three windows,
// weighted 4:2:1. The window sums are plain running sums over one shared ring
// of (pressure, range) pairs, except that a window whose true ranges (or
// buying pressures) are all zero sums them to exactly zero, whatever the
// running sums have kept: the state counts the newest pairs without range and
// without pressure. So a window without range answers its own ratio. The
// sums are rebuilt as the windowed sums are (SumCheck, every 16 laps of the
// ring's longest window; the check first sums the windows in another order,
// and only where that cannot tell a sum kept does the exact check run), and
// at once where a pair leaves a window whose remaining range sum is less than
// 2^-16 of its range (a spike): a spike that has left a window counts no more
// from that row on, and the ratios stay in their bounds. Rows near a spike
// (from its entry until twice the longest window after it) take the step,
// which watches the pairs leaving; the kernel hands the step every other row
// at which a range leaves a window that keeps less than 2^-16 of it (a window
// turning flat in a halt), so both roads rebuild the sums at the same rows.
// A range at or above BURST_BOUND that enters as a spike (an overflow burst:
// the range sums may pass the largest double, and an infinite sum keeps no
// compare of a pair leaving it) marks the state: the sums are then rebuilt
// every step until no such range is left in the longest window, so each sum
// is its window's again on the step the burst leaves it.
#pragma once
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <tuple>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/spike.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"

namespace brenzo::core {

struct PressurePair {
    double bp;
    double tr;
};

struct UltimateOscillator {
    // The scalar part of the state. The step works on it by reference, so a
    // batch can run on a local copy that the compiler keeps in registers.
    struct Core {
        bool has_prev = false;
        bool has_value = false;
        double prev_close = 0.0;
        double value = 0.0;
        std::size_t cap = 1;   // max_window + 1
        std::size_t head = 0;  // slot of the oldest pair
        std::size_t size = 0;
        std::size_t short_w = 7, mid_w = 14, long_w = 28;
        std::size_t max_window = 28;
        std::size_t min_window = 7;
        double sb = 0.0, st = 0.0, mb = 0.0, mt = 0.0, lb = 0.0, lt = 0.0;
        std::size_t pushed = 0;
        // The newest pairs in a row without true range, and without buying
        // pressure (a pair without range has none), at most max_window.
        std::size_t flat_run = 0, still_run = 0;
        SumCheck check;  // of the longest window's laps
        std::size_t watch_until = 0;  // `pushed` up to which a batch takes the step
        bool burst = false;  // a range at or above BURST_BOUND may be in the windows
    };
    // A pair beyond 2^16 times the range sums, or leaving a window whose
    // range sum is below 2^-16 of it.
    static constexpr double SPIKE = 0x1p-16;
    Core k;
    std::unique_ptr<PressurePair[]> ring;

    UltimateOscillator() = default;
    UltimateOscillator(UltimateOscillator&&) noexcept = default;
    UltimateOscillator& operator=(UltimateOscillator&&) noexcept = default;
    UltimateOscillator(const UltimateOscillator& o) : k(o.k), ring(new PressurePair[o.k.cap]) {
        std::copy(o.ring.get(), o.ring.get() + o.k.cap, ring.get());
    }

    static Result<UltimateOscillator> create(std::size_t s, std::size_t m, std::size_t l) {
        if (Status e = check_periods(s, m, l)) return *e;
        const std::size_t mx = std::max({s, m, l});
        // The ring holds one pair more than the largest window.
        if (mx == SIZE_MAX)
            return CoreError::invalid_period("UltimateOscillator window must be less than 18446744073709551615");
        if (Status e = check_window_limits(mx)) return *e;
        UltimateOscillator u;
        u.ring.reset(new PressurePair[mx + 1]);
        u.k.cap = mx + 1;
        u.k.short_w = s;
        u.k.mid_w = m;
        u.k.long_w = l;
        u.k.max_window = mx;
        u.k.min_window = std::min({s, m, l});
        u.k.check = SumCheck(mx);
        return u;
    }

    // Buying pressure and true range against the previous close p.
    [[gnu::always_inline]] static PressurePair pressure(double high, double low, double close, double p) {
        const double true_low = low < p ? low : p;
        const double true_high = high > p ? high : p;
        return {close - true_low, true_high - true_low};
    }

    // One bar; answers false while there is no value. Once the ring holds
    // the longest window every window is full: its pair leaves each window
    // as the new one enters, and the value comes every row.
    [[gnu::always_inline]] static bool step(Core& k, PressurePair* ring, double high, double low, double close,
                                            double& out) {
        if (k.size != k.max_window) [[unlikely]]
            return warm_step(k, ring, high, low, close, out);
        const PressurePair q = pressure(high, low, close, k.prev_close);
        const double bp = q.bp, tr = q.tr;
        double sb = k.sb, st = k.st, mb = k.mb, mt = k.mt, lb = k.lb, lt = k.lt;
        // Windows without range (a halt) take any range as a spike.
        const double ranges = (st + mt) + lt;
        if (tr * SPIKE > ranges && ranges >= 0.0) [[unlikely]]
            spike_ahead(k, tr);
        // The new pair takes the slot before the oldest; the pair leaving
        // window w was appended w steps before it.
        const std::size_t cap = k.cap, head = k.head;
        const std::size_t slot = head == 0 ? cap - 1 : head - 1;
        auto back = [&](std::size_t w) { return ring[slot >= w ? slot - w : slot + cap - w]; };
        const PressurePair os = back(k.short_w), om = back(k.mid_w), ol = back(k.long_w);
        sb = (sb + bp) - os.bp;
        st = (st + tr) - os.tr;
        mb = (mb + bp) - om.bp;
        mt = (mt + tr) - om.tr;
        lb = (lb + bp) - ol.bp;
        lt = (lt + tr) - ol.tr;
        k.prev_close = close;
        k.head = head + 1 == cap ? 0 : head + 1;
        ++k.pushed;
        k.sb = sb, k.st = st, k.mb = mb, k.mt = mt, k.lb = lb, k.lt = lt;
        ring[slot] = q;
        // A pair with pressure has range: both runs end (the settle's test).
        auto reload = [&] { sb = k.sb, st = k.st, mb = k.mb, mt = k.mt, lb = k.lb, lt = k.lt; };
        if (bp != 0.0) [[likely]] {
            k.flat_run = k.still_run = 0;
        } else {
            still(k, tr);
            reload();
        }
        const bool left = (os.tr * SPIKE > st) | (om.tr * SPIKE > mt) | (ol.tr * SPIKE > lt);
        const bool due = k.check.due();
        if (left | due) [[unlikely]] {
            if (left) spike_left(k, ring);
            if (due) check_sums(k, ring);
            reload();
        }
        out = value_of(sb, st, mb, mt, lb, lt);
        k.value = out;
        return true;
    }
    // A pair without pressure: the runs go on, and the windows they cover
    // are settled.
    [[gnu::always_inline]] static void still(Core& k, double tr) {
        k.flat_run = tr != 0.0 ? 0 : (k.flat_run < k.max_window ? k.flat_run + 1 : k.flat_run);
        k.still_run = k.still_run < k.max_window ? k.still_run + 1 : k.still_run;
        if (k.still_run >= k.min_window || k.still_run >= k.pushed) settle(k);
    }
    // A range entering beyond 2^16 times the windows' range sums: the batch
    // takes the step's rows until it is past, and one at or above
    // BURST_BOUND has the check fall on this step (burst_check).
    [[gnu::always_inline]] static void spike_ahead(Core& k, double tr) {
        k.watch_until = k.pushed + 2 * k.max_window + 1;
        if (!below_burst(tr)) [[unlikely]] {
            k.burst = true;
            k.check.left = 1;
        }
    }
    // The check while a burst may be in the windows: the sums rebuilt, and
    // while a range at or above BURST_BOUND is left in the longest window,
    // the check falls on the next step too and the batch keeps the step's
    // rows.
    [[gnu::cold, gnu::noinline]] static void burst_check(Core& k, const PressurePair* ring) {
        rebuild(k, ring);
        bool held = false;
        for (std::size_t i = 0, slot = k.head; i < k.size; ++i, slot = slot + 1 == k.cap ? 0 : slot + 1)
            held = held || !below_burst(ring[slot].tr);
        if (held) {
            k.check.left = 1;
            k.watch_until = std::max(k.watch_until, k.pushed + 2 * k.max_window + 1);
        } else {
            k.burst = false;
        }
    }
    // A pair that left a window keeping less than 2^-16 of its range: the
    // sums are rebuilt and the batch takes the step's rows from here.
    [[gnu::cold, gnu::noinline]] static void spike_left(Core& k, const PressurePair* ring) {
        rebuild(k, ring);
        k.watch_until = k.pushed + 2 * k.max_window;
    }
    // The first max_window + 1 bars: the first only records its close, the
    // pairs fill the ring and each window leaves its pairs once it is full.
    [[gnu::noinline]] static bool warm_step(Core& k, PressurePair* ring, double high, double low, double close,
                                            double& out) {
        if (!k.has_prev) {
            k.has_prev = true;
            k.prev_close = close;
            return false;
        }
        const PressurePair q = pressure(high, low, close, k.prev_close);
        const double bp = q.bp, tr = q.tr;
        k.prev_close = close;
        // The first pairs take any range as a spike, as a halt does.
        const double ranges = (k.st + k.mt) + k.lt;
        if (tr * SPIKE > ranges && ranges >= 0.0) spike_ahead(k, tr);
        std::size_t slot = k.head + k.size;
        if (slot >= k.cap) slot -= k.cap;
        ring[slot] = q;
        ++k.size;
        k.sb = k.sb + bp;
        k.st = k.st + tr;
        k.mb = k.mb + bp;
        k.mt = k.mt + tr;
        k.lb = k.lb + bp;
        k.lt = k.lt + tr;
        auto back = [&](std::size_t w) -> const PressurePair& {
            return ring[slot >= w ? slot - w : slot + k.cap - w];
        };
        double gone_s = 0.0, gone_m = 0.0, gone_l = 0.0;  // the ranges leaving
        if (k.size > k.short_w) {
            const PressurePair& o = back(k.short_w);
            k.sb = k.sb - o.bp;
            k.st = k.st - o.tr;
            gone_s = o.tr;
        }
        if (k.size > k.mid_w) {
            const PressurePair& o = back(k.mid_w);
            k.mb = k.mb - o.bp;
            k.mt = k.mt - o.tr;
            gone_m = o.tr;
        }
        if (k.size > k.long_w) {
            const PressurePair& o = back(k.long_w);
            k.lb = k.lb - o.bp;
            k.lt = k.lt - o.tr;
            gone_l = o.tr;
        }
        if (k.size > k.max_window) {
            if (++k.head == k.cap) k.head = 0;
            --k.size;
        }
        ++k.pushed;
        if (bp != 0.0) {
            k.flat_run = k.still_run = 0;
        } else {
            still(k, tr);
        }
        if ((gone_s * SPIKE > k.st) | (gone_m * SPIKE > k.mt) | (gone_l * SPIKE > k.lt)) spike_left(k, ring);
        if (k.check.due()) check_sums(k, ring);
        if (k.pushed < k.max_window) return false;
        out = value_of(k);
        k.value = out;
        k.has_value = true;
        return true;
    }

    // The sums of each window whose pairs are all without range, or all
    // without pressure, to exactly zero (the step's last pair counted in
    // `pushed`).
    static void settle(Core& k) {
        const std::size_t held = k.pushed;
        auto none = [&](std::size_t run, std::size_t w) { return run >= w || run >= held; };
        auto one = [&](double& b, double& t, std::size_t w) {
            if (none(k.still_run, w)) b = 0.0;
            if (none(k.flat_run, w)) t = 0.0;
        };
        one(k.sb, k.st, k.short_w);
        one(k.mb, k.mt, k.mid_w);
        one(k.lb, k.lt, k.long_w);
    }

    // The check every 16 laps: where the windows' sums surely keep their
    // bits (sums_kept, from the ring's pairs newest first) nothing moves,
    // else the exact rebuild.
    [[gnu::cold, gnu::noinline]] static void check_sums(Core& k, const PressurePair* ring) {
        if (k.burst) return burst_check(k, ring);
        std::size_t at = k.head + k.size - 1;
        if (at >= k.cap) at -= k.cap;
        const std::size_t cap = k.cap;
        auto newest = [&]() -> const PressurePair& {
            const PressurePair& q = ring[at];
            at = at == 0 ? cap - 1 : at - 1;
            return q;
        };
        if (!sums_kept(k, newest)) rebuild(k, ring);
    }
    // Whether checked_sum keeps every sum's bits, told from the windows'
    // sums in any order: the pairs come newest first from `newest` (each
    // call the one before), their terms never below zero. The order's
    // rounding is within (window - 1) 2^-53 of the terms' magnitude both
    // ways, so a sum within 2^-31 of the one made here is within 2^-30 of
    // checked_sum's (whose magnitude is its sum: no term is negative); a
    // window whose terms all are zero keeps its sum. Windows beyond 2^16
    // pairs, and sums of which the check is not sure (not finite, or too
    // small for the margin), answer false: the exact check decides.
    template <class Newest>
    static bool sums_kept(const Core& k, Newest&& newest) {
        const std::size_t ws = std::min(k.short_w, k.size), wm = std::min(k.mid_w, k.size);
        const std::size_t wl = std::min(k.long_w, k.size);
        if (k.size > (std::size_t{1} << 16)) return false;
        double b = 0.0, t = 0.0, e[6] = {};
        for (std::size_t j = 1; j <= k.size; ++j) {
            const PressurePair& q = newest();
            b = b + q.bp;
            t = t + q.tr;
            if (j == ws) e[0] = b, e[1] = t;
            if (j == wm) e[2] = b, e[3] = t;
            if (j == wl) e[4] = b, e[5] = t;
        }
        const double s[6] = {k.sb, k.st, k.mb, k.mt, k.lb, k.lt};
        bool kept = true;
        for (int i = 0; i < 6; ++i) kept = kept && sum_kept(s[i], e[i]);
        return kept;
    }
    [[gnu::always_inline]] static bool sum_kept(double s, double e) {
        return e == 0.0 || (std::fabs(s - e) <= 0x1p-31 * e && e >= 0x1p-960 && e <= DBL_MAX);
    }
    // Each window's sums against its pairs in the ring, oldest first.
    [[gnu::cold, gnu::noinline]] static void rebuild(Core& k, const PressurePair* ring) {
        auto one = [&](double& b, double& t, std::size_t w) {
            const std::size_t m = w < k.size ? w : k.size;
            std::size_t first = k.head + (k.size - m);
            if (first >= k.cap) first -= k.cap;
            auto at = [&](std::size_t i) -> const PressurePair& {
                const std::size_t slot = first + i;
                return ring[slot >= k.cap ? slot - k.cap : slot];
            };
            b = checked_sum(b, m, [&](std::size_t i) { return at(i).bp; });
            t = checked_sum(t, m, [&](std::size_t i) { return at(i).tr; });
        };
        one(k.sb, k.st, k.short_w);
        one(k.mb, k.mt, k.mid_w);
        one(k.lb, k.lt, k.long_w);
    }

    [[gnu::optimize("no-tree-slp-vectorize")]] std::optional<double> update(const Candle& c) {
        double v;
        if (step(k, ring.get(), c.high, c.low, c.close, v)) return v;
        return std::nullopt;
    }
    // The first max_window + 1 rows through the step (then the ring is full
    // and the pairs leaving the windows are the column's own); the rest on
    // the kernel, which judges the rows' rules on its way, the ring written
    // once at the end (faster than the step's loop).
    // Windows beyond the kernel's reach take the step's loop throughout.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const double *h = cols[0].data(), *l = cols[1].data(), *c = cols[2].data();
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n, out_len);
        if (k.max_window > fast::ULTIMATE_OSCILLATOR_ROWS_MAX_WINDOW) return step_rows(h, l, c, n, out);
        const std::size_t head = n < k.max_window + 1 ? n : k.max_window + 1;
        if (Status e = step_rows(h, l, c, head, out)) return e;
        if (head == n) return std::nullopt;
        // The kernel, which checks the sums where they are due and ends
        // after a checked row whose check it cannot tell kept: the exact
        // check against the windows from the columns, and that row's value
        // again where a sum took its window's.
        std::size_t i = head;
        std::size_t synced = head;  // the ring holds the pairs up to this row
        Status status = std::nullopt;
        while (i < n) {
            if (k.pushed < k.watch_until) {
                // Near a spike: the step's rows, until it is past.
                if (i > synced) take_ring(h, l, c, i, i - synced);
                const std::size_t m = std::min(n - i, k.watch_until - k.pushed);
                status = step_rows(h + i, l + i, c + i, m, out + i);
                if (status) return status;
                i += m;
                synced = i;
                continue;
            }
            double reason = 0.0;
            const std::size_t done = kernel_rows(h, l, c, i, n - i, out, reason);
            i += done;
            passed(k.check, done);
            if (reason == 2.0) {
                if (column_check(h, l, c, i)) {
                    out[i - 1] = value_of(k);
                    k.value = out[i - 1];
                }
                continue;
            }
            if (i == n) break;
            status = hlc_row_error(h[i], l[i], c[i]);
            if (status) break;
            // A range leaving a window that keeps almost none: the step's
            // row, which rebuilds the sums and watches on. Else a spike
            // ahead: the step's rows from its block on. After windows
            // without range, the step's up to the first row with one, whose
            // step watches from there.
            k.watch_until = reason == 1.0 ? k.pushed + 1
                            : (k.st + k.mt) + k.lt == 0.0
                                ? k.pushed + first_range(h, l, c, i, n) - i + 1
                                : k.pushed + fast::ULTIMATE_OSCILLATOR_ROWS_MAX_WINDOW * 2 + 2 * k.max_window + 1;
        }
        if (i > synced) take_ring(h, l, c, i, i - synced);
        return status;
    }
    // The first row from i (n if none) whose pair has a true range.
    [[gnu::cold, gnu::noinline]] static std::size_t first_range(const double* h, const double* l, const double* c,
                                                                std::size_t i, std::size_t n) {
        while (i < n && pressure(h[i], l[i], c[i], c[i - 1]).tr == 0.0) ++i;
        return i;
    }
    // The oscillator of the sums.
    [[gnu::always_inline]] static double value_of(const Core& k) {
        return value_of(k.sb, k.st, k.mb, k.mt, k.lb, k.lt);
    }
    [[gnu::always_inline]] static double value_of(double sb, double st, double mb, double mt, double lb, double lt) {
        const double s = st == 0.0 ? 2.0 : (sb / st) * 4.0;
        const double m = mt == 0.0 ? 1.0 : (mb / mt) * 2.0;
        const double l = lt == 0.0 ? 0.5 : lb / lt;
        return (((m + s) + l) * 100.0) / 7.0;
    }
    // The check of the sums after row end - 1, whose windows of pairs are the
    // columns' (the kernel starts past the first max_window + 1 rows):
    // answers whether a sum took its window's. The windows all end at that
    // row: the longest one's pairs are made once (within the kernel's reach).
    [[gnu::cold, gnu::noinline]] bool column_check(const double* h, const double* l, const double* c,
                                                   std::size_t end) {
        PressurePair pairs[fast::ULTIMATE_OSCILLATOR_ROWS_MAX_WINDOW];
        const std::size_t mx = k.max_window;
        for (std::size_t i = 0; i < mx; ++i) {
            const std::size_t r = end - mx + i;
            pairs[i] = pressure(h[r], l[r], c[r], c[r - 1]);
        }
        bool moved = false;
        auto one = [&](double& b, double& t, std::size_t w) {
            const PressurePair* at = pairs + (mx - w);
            const double b2 = checked_sum(b, w, [&](std::size_t i) { return at[i].bp; });
            const double t2 = checked_sum(t, w, [&](std::size_t i) { return at[i].tr; });
            moved = moved || b2 != b || t2 != t;
            b = b2;
            t = t2;
        };
        one(k.sb, k.st, k.short_w);
        one(k.mb, k.mt, k.mid_w);
        one(k.lb, k.lt, k.long_w);
        return moved;
    }
    // Rows [i, i + m) on the kernel, which stops at a row that fails the
    // rules; answers the rows done, `reason` the kernel's. The ring is the
    // caller's to write.
    std::size_t kernel_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t m,
                            double* out, double& reason) {
        double sums[7] = {k.sb, k.st, k.mb, k.mt, k.lb, k.lt, 0.0};
        const std::size_t windows[5] = {k.short_w, k.mid_w, k.long_w, k.check.until(), k.check.every};
        const std::size_t done = fast::ultimate_oscillator_rows(h + i, l + i, c + i, m, windows, sums, out + i);
        const std::size_t end = i + done;
        reason = sums[6];
        if (done > 0) {
            k.sb = sums[0], k.st = sums[1], k.mb = sums[2], k.mt = sums[3], k.lb = sums[4], k.lt = sums[5];
            k.pushed += done;
            k.prev_close = c[end - 1];
            k.value = out[end - 1];
            k.has_value = true;
        }
        return done;
    }
    // The check's count after `done` pushes made elsewhere, the checks due
    // among them made.
    static void passed(SumCheck& check, std::size_t done) {
        if (done < check.left) {
            check.left -= done;
        } else {
            check.left = check.every - (done - check.left) % check.every;
        }
    }
    // The ring as the steps would leave it after the kernel's `done` rows up
    // to `end`: the head `done` slots on, the last max_window pairs from the
    // columns, and the runs without range and pressure.
    void take_ring(const double* h, const double* l, const double* c, std::size_t end, std::size_t done) {
        const std::size_t w = k.max_window;
        k.head = (k.head + done) % k.cap;
        k.flat_run = k.still_run = 0;
        bool flat = true, still = true;
        for (std::size_t j = 0; j < w; ++j) {
            const std::size_t row = end - 1 - j;
            const PressurePair q = pressure(h[row], l[row], c[row], c[row - 1]);
            ring[(k.head + w - 1 - j) % k.cap] = q;
            flat = flat && q.tr == 0.0;
            still = still && q.bp == 0.0;
            k.flat_run += flat;
            k.still_run += still;
        }
    }
    // Rows [0, n) through the step on a local copy of the core (its fields
    // stay in registers), each row checked just before it is applied.
    [[gnu::optimize("no-tree-slp-vectorize")]] Status step_rows(const double* h, const double* l, const double* c,
                                                                std::size_t n, double* out) {
        Core local = k;
        PressurePair* r = ring.get();
        const Status s = hlc_valid_runs(h, l, c, n, [&](std::size_t from, std::size_t count) {
            for (std::size_t i = from; i < from + count; ++i) {
                double v;
                out[i] = step(local, r, h[i], l[i], c[i], v) ? v : NO_VALUE;
            }
        });
        k = local;
        return s;
    }
    void reset() {
        Core fresh;
        fresh.cap = k.cap;
        fresh.short_w = k.short_w;
        fresh.mid_w = k.mid_w;
        fresh.long_w = k.long_w;
        fresh.max_window = k.max_window;
        fresh.min_window = k.min_window;
        fresh.check = SumCheck(k.max_window);
        k = fresh;
    }
    bool is_ready() const { return k.has_value; }
    std::size_t warmup_period() const { return k.max_window + 1; }
    std::tuple<std::size_t, std::size_t, std::size_t> periods() const { return {k.short_w, k.mid_w, k.long_w}; }
    std::optional<double> current() const { return k.has_value ? std::optional<double>(k.value) : std::nullopt; }
};

}  // namespace brenzo::core
