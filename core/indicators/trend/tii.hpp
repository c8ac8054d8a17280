// Trend intensity index: upward deviations from the simple mean as a share of
// all deviation magnitudes over the last dev_period bars. Plain running sums,
// rebuilt as the windowed sums are (SumCheck) and summed again at once where
// a spike leaves one (spike_left), so a spike that has left the window counts
// no more; the window counts its upward and downward deviations, so a side without
// any sums to exactly zero whatever rounding the running sum has kept, and a
// mean over equal values is the value itself (a deviation of exactly zero).
// The mean is TwoValueLevelMean's: a window bouncing between two prices answers
// the mean of their counts, and a price that ties with its mean as decimals
// deviates by nothing. Once the deviations are all of such a bounce, their
// sums are taken again from the window, so what the motion before left in
// them counts no more. A quiet window (its values within QUIET of their
// magnitude: a few ticks at a price of thousands) takes its mean from the
// window summed again and its deviation sums from their window: there the
// rounding the running sum kept of the motion before (a few units of 2^-53
// of the price, until its next re-sum) would move the index in its tenth
// digit.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "core/blocks/period_checks.hpp"
#include "core/blocks/rolling_sum.hpp"
#include "core/blocks/spike.hpp"
#include "core/blocks/two_value_level_mean.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

struct Tii {
    static constexpr double QUIET = 0x1p-16;

    // The deviation sums: the step works on them by reference, so a batch
    // runs on a local copy kept in registers.
    struct Lane {
        double sum_up = 0.0;
        double sum_down = 0.0;
        std::size_t ups = 0;    // positive deviations in the window
        std::size_t downs = 0;  // negative ones
        SumCheck check;
    };
    // The window of deviations, oldest first: filled from slot 0, then each
    // new one takes the oldest's slot (one store and one index step a row).
    struct Devs {
        std::vector<double> slots;
        std::size_t n = 0;     // slots.size()
        std::size_t head = 0;  // the oldest, once full
        std::size_t count = 0;

        Devs() = default;
        explicit Devs(std::size_t period) : slots(period, 0.0), n(period) {}
        std::size_t capacity() const { return n; }
        std::size_t size() const { return count; }
        bool full() const { return count == n; }
        double operator[](std::size_t i) const {
            const std::size_t k = head + i;
            return slots[k >= n ? k - n : k];
        }
        // While not full.
        void push(double d) { slots[count++] = d; }
        // Once full: the oldest, and d in its place.
        [[gnu::always_inline]] double oldest() const { return slots[head]; }
        [[gnu::always_inline]] void put(double d) {
            slots[head] = d;
            if (++head == n) head = 0;
        }
        void clear() {
            head = 0;
            count = 0;
        }
    };
    std::optional<double> last;
    Devs devs;
    TwoValueLevelMean mean;
    std::size_t sma_period = 60;
    std::size_t dev_period = 30;
    Lane s;
    std::size_t reseed_every = RESEED_LAPS;  // the mean's reseed cadence, RESEED_LAPS * sma_period

    static Result<Tii> create(std::size_t sma_period, std::size_t dev_period) {
        if (Status e = check_periods(sma_period, dev_period)) return *e;
        if (sma_period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        // The warm-up sma_period + dev_period - 1 must be representable.
        if (dev_period > std::numeric_limits<std::size_t>::max() - sma_period + 1)
            return CoreError::invalid_period("dev_period is too large for the warm-up length");
        if (Status e = check_window_limits(dev_period)) return *e;
        Tii t;
        t.devs = Devs(dev_period);
        t.mean = TwoValueLevelMean(sma_period);
        t.sma_period = sma_period;
        t.dev_period = dev_period;
        t.s.check = SumCheck(dev_period);
        t.reseed_every = RESEED_LAPS * sma_period;
        return t;
    }
    // The deviation of x from its mean m; answers false while the window of
    // deviations is not full, else puts the index in r. `two` false: the
    // window of means has not just held two values (two_steps is 0).
    template <bool two = true>
    [[gnu::always_inline]] static bool deviate(Lane& s, Devs& devs, std::size_t two_steps, double x, double m,
                                               double& r) {
        const double d = x - m;
        if (devs.capacity() == 1) [[unlikely]]
            if (one_deviation(s, devs, d, r)) return true;
        if (devs.full()) [[likely]] {
            const double e = devs.oldest();
            devs.put(d);
            if (e > 0.0) {
                s.sum_up = s.sum_up - e;
                --s.ups;
            } else if (e < 0.0) {
                s.sum_down = e + s.sum_down;
                --s.downs;
            }
            // Against both sides: one side's rest may be small by right (a
            // window nearly all above its mean), the index is a share of both.
            bool spike = spike_left(e, s.sum_up + s.sum_down);
            take(s, devs, d);
            if constexpr (two)
                spike |= two_steps == devs.capacity();
            // A window of one deviation has no rest to lose: its sums are
            // exactly 0 once the value leaves, unless an infinite deviation
            // (from a mean that overflowed) left them NaN.
            if (spike) [[unlikely]]
                if (devs.capacity() != 1 || !is_finite(s.sum_up + s.sum_down)) resum(s, devs);
        } else {
            devs.push(d);
            take(s, devs, d);
            if (two_steps == devs.capacity()) [[unlikely]] resum(s, devs);
            if (!devs.full()) return false;
        }
        r = index(s);
        return true;
    }
    // deviate() of a full window of one deviation (dev_period 1) whose sums
    // are finite: false, changing nothing, for any other. Such sums are
    // exact: each is the one deviation of its side, or a zero (x - x is
    // +0.0, and a re-sum or a check takes the window's own sum), so no
    // re-sum changes them (the spike's and the bounce's are not made for a
    // window of one, the check keeps them), and the index is the side d
    // falls on: 100 above the mean, 0 below, 50 on it. The sums take the
    // same steps as in deviate(); one that goes infinite (an infinite d)
    // sends the rows after it to deviate() until a check or a re-sum has
    // made it finite again.
    [[gnu::always_inline]] static bool one_deviation(Lane& s, Devs& devs, double d, double& r) {
        double up = s.sum_up, down = s.sum_down;
        if (!devs.full() || !is_finite(up + down)) return false;
        const double e = devs.slots[0];
        if (e > 0.0) up = up - e;
        else if (e < 0.0) down = e + down;
        if (d > 0.0) up = d + up;
        else if (d < 0.0) down = down - d;
        devs.slots[0] = d;
        s.sum_up = up;
        s.sum_down = down;
        s.ups = d > 0.0;
        s.downs = d < 0.0;
        s.check.left = s.check.left == 1 ? s.check.every : s.check.left - 1;
        r = d > 0.0 ? 100.0 : d < 0.0 ? 0.0 : 50.0;
        return true;
    }
    // The index of the sums.
    [[gnu::always_inline]] static double index(const Lane& s) {
        return index_of(s.sum_up, s.sum_down, s.ups, s.downs);
    }
    [[gnu::always_inline]] static double index_of(double sum_up, double sum_down, std::size_t ups,
                                                  std::size_t downs) {
        const double up = ups != 0 ? sum_up : 0.0;
        const double down = downs != 0 ? sum_down : 0.0;
        const double total = down + up;
        if (total <= 0.0) return 50.0;
        if (downs == 0) return 100.0;  // (up * 100) / up may round below 100
        double r = (up * 100.0) / total;
        r = r < 0.0 ? 0.0 : r;
        return r > 100.0 ? 100.0 : r;
    }
    // The new deviation into its side's sum, and the periodic check of both.
    [[gnu::always_inline]] static void take(Lane& s, const Devs& devs, double d) {
        if (d > 0.0) {
            s.sum_up = d + s.sum_up;
            ++s.ups;
        } else if (d < 0.0) {
            s.sum_down = s.sum_down - d;
            ++s.downs;
        }
        if (s.check.due()) [[unlikely]] {
            s.sum_up = checked_up(s.sum_up, devs);
            s.sum_down = checked_down(s.sum_down, devs);
        }
    }
    // Both sides summed again, once the deviations are all of a bounce or a
    // spike has left.
    [[gnu::cold, gnu::noinline]] static void resum(Lane& s, const Devs& devs) {
        s.sum_up = resum_up(devs);
        s.sum_down = resum_down(devs);
    }
    // The mean's ordinary step (TwoValueLevelMean::moved_step) of an x that
    // moves(), the running fields in the caller's hands: MEAN where m is the
    // mean, NONE while the window is not full, QUIET_MEAN where the window
    // is quiet (m is then its mean summed again). One screen at QUIET of the
    // value and the mean serves the tie test within 2^-36 and the quiet one.
    enum Mean { NONE, MEAN, QUIET_MEAN };
    [[gnu::always_inline]] Mean moved_mean(double x, std::size_t period, std::size_t& h, std::size_t& f,
                                           double& sum, std::size_t& since, double& m) {
        RunningMean& a = mean.mean.mean;
        a.advance(x, h, f, sum, since);
        if (f != period) return NONE;
        mean.two_steps = 0;
        m = sum / mean.count;
        if (std::fabs(x - m) <= QUIET * (std::fabs(x) + std::fabs(m))) [[unlikely]]
            return close_mean(x, h, m);
        return MEAN;
    }
    // A mean within QUIET of the value: the window re-summed where the value
    // lies within 2^-36 of it (the mean's rule) or the window is quiet.
    [[gnu::cold, gnu::noinline]] Mean close_mean(double x, std::size_t h, double& m) {
        RunningMean& a = mean.mean.mean;
        // near() reads the fields, which the caller may hold in locals; no
        // run of equal values fills a window that moved_mean takes.
        const std::size_t h0 = a.head, run0 = a.equal.run;
        a.head = h;
        a.equal.run = 1;
        const bool quiet = window_quiet();
        if (quiet || std::fabs(x - m) <= 0x1p-36 * (std::fabs(x) + std::fabs(m))) m = mean.near(x, m);
        a.head = h0;
        a.equal.run = run0;
        return quiet ? QUIET_MEAN : MEAN;
    }
    // Whether the mean's full window is quiet: its range within QUIET of its
    // largest magnitude. A window of one or two values is not watched (as
    // for a bounce): two prices that close are an ordinary step there.
    bool window_quiet() const {
        const RunningMean& a = mean.mean.mean;
        if (a.period < 3) return false;
        double lo = a.ring[0], hi = lo;
        for (std::size_t i = 1; i < a.period; ++i) {
            const double v = a.ring[i];
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        const double top = std::fabs(lo) > std::fabs(hi) ? std::fabs(lo) : std::fabs(hi);
        return hi - lo <= QUIET * top;
    }
    // The step of a finite x that does not move(): the mean's full step, then
    // the quiet test as moved_mean has it (a counted mean, and one of equal
    // values, is its window's already).
    [[gnu::noinline]] Mean full_mean(double x, double& m) {
        const std::optional<double> v = mean.full_step(x);
        if (!v) return NONE;
        m = *v;
        const RunningMean& a = mean.mean.mean;
        if (mean.two_steps == 0 && std::fabs(x - m) <= QUIET * (std::fabs(x) + std::fabs(m)) &&
            !a.equal.level_at(a.period) && window_quiet()) [[unlikely]] {
            m = mean.near(x, m);
            return QUIET_MEAN;
        }
        return MEAN;
    }
    // The deviation of a quiet row: its sums from their window.
    [[gnu::cold, gnu::noinline]] static bool quiet_deviate(Lane& s, Devs& devs, std::size_t two_steps, double x,
                                                          double m, double& r) {
        if (!deviate(s, devs, two_steps, x, m, r)) return false;
        resum(s, devs);
        r = index(s);
        return true;
    }
    // The runs of a repeat of one of the last two values (not a moved one)
    // after which neither equal values nor two fill the window, counted on
    // as the full step counts them (that x then takes the ordinary step);
    // false, changing nothing, for any other x.
    [[gnu::always_inline]] static bool repeat(double x, TwoValueRun& p, LevelRun& e, std::size_t period) {
        const bool same = x == e.last;
        if (!((same || x == p.other) && p.run + 1 < period && e.run + 1 < period)) return false;
        p.other = same ? p.other : e.last;
        p.run = p.run + 1;
        e.run = same ? e.run + 1 : 1;
        e.last = x;
        return true;
    }
    // The ordinary row of update() in two stages, each of which tests its
    // rules before it changes anything and hands the row to the full step
    // where one fires: the mean's (a value that moves, or a repeat that
    // neither equal values nor two fill the window after, a full window, no
    // spike leaving the sum, no reseed due, a mean not within QUIET of the
    // value), then the deviation's (a full window, no spike leaving its
    // sums, no check due). The rows that pass take the plain steps of
    // moved_mean() and deviate(), the same operations in the same order.
    // A bounce (a value that does not move, after which the window holds
    // at most two values) takes the counted mean in line
    // (TwoValueLevelMean::counted_step), its deviation then as deviate()
    // has it after two_steps such steps.
    [[gnu::always_inline]] std::optional<double> update(double x) {
        if (!is_finite(x)) return std::nullopt;
        double m, r;
        if (!plain_mean(x, m)) [[unlikely]]
            return other_update(x);
        if (!plain_deviation<false>(x - m, 0, r)) [[unlikely]]
            return full_deviation(x, m, 0);
        last = r;
        return r;
    }
    // A row that plain_mean() hands on: a bounce's, or the full step's.
    [[gnu::noinline]] std::optional<double> other_update(double x) {
        RunningMean& a = mean.mean.mean;
        double m, r;
        if (!mean.counted_step(x, a.head, a.filled, a.sum, a.since_reseed, a.equal, mean.mean.pair.two, m))
            return full_update(x);
        const std::size_t two = mean.two_steps;
        if (!plain_deviation(x - m, two, r)) [[unlikely]]
            return full_deviation(x, m, two);
        last = r;
        return r;
    }
    // The runs after x where it moves or is such a repeat (false, changing
    // nothing, where the mean's full step is due); then, with the window
    // full, the running sum's step and its mean.
    [[gnu::always_inline]] bool plain_mean(double x, double& m) {
        RunningMean& a = mean.mean.mean;
        TwoValueRun& p = mean.mean.pair.two;
        LevelRun& e = a.equal;
        const std::size_t n = a.period;
        double other = e.last;
        std::size_t run = e.run + 1, equal_run = 1;
        // moves(): x is neither of the last two values (the compares are
        // false only where equal, x being finite), after a short run.
        if (!(__builtin_islessgreater(x, e.last) && __builtin_islessgreater(x, p.other) && e.run + 2 <= n)) {
            const bool same = x == e.last;
            if (!((same || x == p.other) && p.run + 1 < n && e.run + 1 < n)) return false;
            other = same ? p.other : e.last;
            run = p.run + 1;
            equal_run = same ? e.run + 1 : 1;
        }
        if (a.filled != n) return false;
        const std::size_t h = a.head;
        const double old = a.ring[h];
        const double sum = x + (a.sum - old);
        // spike_left(old, sum) only where sum < |old| * SPIKE_SHARE.
        if (sum < std::fabs(old) * SPIKE_SHARE) [[unlikely]]
            if (spike_left_finite(old, sum)) return false;
        if (a.since_reseed + 1 >= reseed_every) return false;
        const double mm = sum / mean.count;
        // The QUIET screen only where |x - mm| <= 2^-14 |mm|: within the
        // screen, |x| is at most |mm| + |x - mm| (to the roundings), so
        // |x - mm| is at most 2^-15 |mm| and a little more.
        if (std::fabs(x - mm) <= 0x1p-14 * std::fabs(mm)) [[unlikely]]
            if (std::fabs(x - mm) <= QUIET * (std::fabs(x) + std::fabs(mm))) return false;
        a.ring[h] = x;
        a.head = h + 1 == n ? 0 : h + 1;
        a.sum = sum;
        ++a.since_reseed;
        p.other = other;
        p.run = run;
        e.last = x;
        e.run = equal_run;
        // two_steps is left as it is: the pair's run is now below n, so the
        // next counted step starts it afresh, and nothing reads it before.
        m = mm;
        return true;
    }
    // deviate() of the deviation d after two_steps steps of two values
    // where no rule fires (a window of one deviation: one_deviation()):
    // false, changing nothing, where the window is not full, a spike leaves
    // its sums, the check is due or the window's deviations are all of a
    // bounce.
    template <bool two = true>
    [[gnu::always_inline]] bool plain_deviation(double d, std::size_t two_steps, double& r) {
        if (devs.capacity() == 1) [[unlikely]]
            return one_deviation(s, devs, d, r);
        if (!devs.full() || (two && two_steps == devs.capacity())) return false;
        const double e = devs.oldest();
        double up = s.sum_up, down = s.sum_down;
        std::size_t ups = s.ups, downs = s.downs;
        if (e > 0.0) {
            up = up - e;
            --ups;
        } else if (e < 0.0) {
            down = e + down;
            --downs;
        }
        // spike_left(e, rest) only where rest < |e| * SPIKE_SHARE.
        const double rest = up + down;
        if (rest < std::fabs(e) * SPIKE_SHARE) [[unlikely]]
            if (spike_left_finite(e, rest)) return false;
        if (d > 0.0) {
            up = d + up;
            ++ups;
        } else if (d < 0.0) {
            down = down - d;
            ++downs;
        }
        if (s.check.left == 1) return false;
        devs.put(d);
        s.sum_up = up;
        s.sum_down = down;
        s.ups = ups;
        s.downs = downs;
        --s.check.left;
        r = index_of(up, down, ups, downs);
        return true;
    }
    // The step with every rule, for a row that neither plain_mean() nor
    // counted_step() takes.
    [[gnu::noinline]] std::optional<double> full_update(double x) {
        double r, m;
        RunningMean& a = mean.mean.mean;
        TwoValueRun& p = mean.mean.pair.two;
        const std::size_t period = a.period;
        bool plain = p.moved(x, a.equal, period);
        if (plain) {
            a.equal.last = x;
            a.equal.run = 1;
        } else {
            plain = repeat(x, p, a.equal, period);
        }
        if (plain) {
            const Mean k = moved_mean(x, period, a.head, a.filled, a.sum, a.since_reseed, m);
            if (k == MEAN) {
                if (!deviate<false>(s, devs, 0, x, m, r)) return std::nullopt;
            } else if (k == NONE || !quiet_deviate(s, devs, 0, x, m, r)) {
                return std::nullopt;
            }
        } else {
            const Mean k = full_mean(x, m);
            if (k == NONE) return std::nullopt;
            if (k == QUIET_MEAN ? !quiet_deviate(s, devs, mean.two_steps, x, m, r)
                                : !deviate(s, devs, mean.two_steps, x, m, r))
                return std::nullopt;
        }
        last = r;
        return last;
    }
    // The deviation step with every rule, for a row whose mean m
    // plain_mean() or counted_step() took and plain_deviation() hands on.
    [[gnu::noinline]] std::optional<double> full_deviation(double x, double m, std::size_t two_steps) {
        double r;
        if (!deviate(s, devs, two_steps, x, m, r)) return std::nullopt;
        last = r;
        return last;
    }
    // update() over in[0 .. n), the mean's running fields and the deviation
    // sums in locals (written back around the rare paths). A repeat of one
    // of the last two values, in a window that neither equal values nor two
    // fill after it, takes the ordinary step with the runs counted on, as
    // the full step would count them; a bounce takes the counted mean in
    // line (counted_step).
    void batch(const double* in, std::size_t n, double* out, std::size_t out_len) {
        assert_batch_lengths(n, out_len);
        RunningMean& a = mean.mean.mean;
        TwoValueRun& two = mean.mean.pair.two;
        const std::size_t period = a.period;
        std::size_t h = a.head, f = a.filled, since = a.since_reseed;
        double sum = a.sum;
        LevelRun e = a.equal;
        TwoValueRun p = two;
        Lane local = s;
        // The last answer: the row it came at (n while none came in this call).
        std::size_t answered = n;
        auto store = [&] {
            a.head = h;
            a.filled = f;
            a.since_reseed = since;
            a.sum = sum;
            a.equal = e;
            two = p;
        };
        for (std::size_t j = 0; j < n; ++j) {
            const double x = in[j];
            if (!is_finite(x)) [[unlikely]] {
                out[j] = NO_VALUE;
                continue;
            }
            double m, r;
            bool ok;
            if (p.moved(x, e, period)) [[likely]] {
                e.last = x;
                e.run = 1;
            } else if (!repeat(x, p, e, period)) {
                if (mean.counted_step(x, h, f, sum, since, e, p, m)) {
                    ok = deviate(local, devs, mean.two_steps, x, m, r);
                    out[j] = ok ? r : NO_VALUE;
                    if (ok) answered = j;
                    continue;
                }
                store();
                const Mean k = full_mean(x, m);
                h = a.head, f = a.filled, since = a.since_reseed, sum = a.sum, e = a.equal, p = two;
                ok = k != NONE && (k == QUIET_MEAN ? quiet_deviate(local, devs, mean.two_steps, x, m, r)
                                                   : deviate(local, devs, mean.two_steps, x, m, r));
                out[j] = ok ? r : NO_VALUE;
                if (ok) answered = j;
                continue;
            }
            const Mean k = moved_mean(x, period, h, f, sum, since, m);
            if (k == MEAN) [[likely]] {
                if (deviate<false>(local, devs, 0, x, m, r)) [[likely]] {
                    out[j] = r;
                    answered = j;
                } else {
                    out[j] = NO_VALUE;
                }
                continue;
            }
            ok = k != NONE && quiet_deviate(local, devs, 0, x, m, r);
            out[j] = ok ? r : NO_VALUE;
            if (ok) answered = j;
        }
        store();
        s = local;
        if (answered != n) last = out[answered];
    }
    // Each side's sum against the window's deviations of that side.
    [[gnu::cold, gnu::noinline]] static double checked_up(double sum, const Devs& devs) {
        return checked_sum(sum, devs.size(), [&](std::size_t i) { return devs[i] > 0.0 ? devs[i] : 0.0; });
    }
    [[gnu::cold, gnu::noinline]] static double checked_down(double sum, const Devs& devs) {
        return checked_sum(sum, devs.size(), [&](std::size_t i) { return devs[i] < 0.0 ? -devs[i] : 0.0; });
    }
    // Each side's sum summed again from the window, oldest first from -0.0.
    [[gnu::cold, gnu::noinline]] static double resum_up(const Devs& devs) {
        double e = -0.0;
        for (std::size_t i = 0; i < devs.size(); ++i)
            if (devs[i] > 0.0) e = e + devs[i];
        return e;
    }
    [[gnu::cold, gnu::noinline]] static double resum_down(const Devs& devs) {
        double e = -0.0;
        for (std::size_t i = 0; i < devs.size(); ++i)
            if (devs[i] < 0.0) e = e - devs[i];
        return e;
    }
    void reset() {
        last.reset();
        devs.clear();
        mean.reset();
        const SumCheck check(dev_period);
        s = Lane{};
        s.check = check;
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return sma_period + dev_period - 1; }
    std::array<std::size_t, 2> periods() const { return {sma_period, dev_period}; }
    std::optional<double> value() const { return last; }
};

}  // namespace brenzo::core
