/*
 * Computes a short running mean minus a long one over the midpoints of high and low, by single
 * steps or by blocks of rows. Steps the inline path declines end in rule_step; blocks go through
 * column, which writes the medians to a tape and runs two_value_mean_column once per mean. Both
 * means must take the same values in the same order, because the fast mean's run state is copied
 * to the slow one. On either path, a difference that is tiny beside the means is taken again from
 * freshly summed windows.
 */
#include "core/indicators/momentum/awesome_oscillator.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/moving_averages/sma.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

std::optional<double> AwesomeOscillatorState::rule_step(double m) {
    if (!below_burst(m)) {
        // A non-finite median is dropped before either mean changes, so the two windows stay in
        // step.
        if (!is_finite(m)) return std::nullopt;
        fast_mean.mean.arm_burst(m);
        slow_mean.mean.arm_burst(m);
    }
    std::optional<double> f, s;
    if (fast_mean.pair.two.moved(m, fast_mean.mean.equal, fast)) {
        // The slow mean has seen the same medians, so it takes over the tested state instead of
        // running the test itself.
        slow_mean.pair.two = fast_mean.pair.two;
        f = fast_mean.moved_step(m);
        s = slow_mean.moved_step(m);
    } else {
        f = fast_mean.full_step(m);
        s = slow_mean.full_step(m);
    }
    // Both means have already taken m here. Returning earlier, on a missing fast mean, would keep
    // the slow window from filling.
    if (!f || !s) return std::nullopt;
    return difference(*f, *s);
}

namespace {
// A mean whose bits are its window's already (equal values, two values
// counted) stays; another is its window summed again.
double window_mean(const TwoValueMean& m, double plain) {
    const std::size_t n = m.period();
    if (n == 1 || m.mean.equal.level_at(n) || m.pair.holds_two(n)) return plain;
    return (m.mean.resum() + 0.0) / static_cast<double>(n);
}

// The same for the window w[0 .. n) of a column row, with its flags.
double window_mean(const double* w, std::size_t n, double plain, std::uint8_t own) {
    if (own & WINDOW_OWN) return plain;
    // Starting from -0.0 lets the first term enter unchanged, even a -0.0; the + 0.0 below then
    // turns a total of -0.0 into +0.0.
    double s = -0.0;
    for (std::size_t i = 0; i < n; ++i) s = s + w[i];
    return (s + 0.0) / static_cast<double>(n);
}

}  // namespace

double AwesomeOscillatorState::small_difference(double f, double s) const {
    return window_mean(fast_mean, f) - window_mean(slow_mean, s);
}

void unrolled_window(const RunningMean& m, double* w) {
    const std::size_t n = m.period, h = m.head;
    // The oldest value sits at head, so the ring is copied in two pieces. With n = 4, head = 1 and
    // ring 5, 2, 3, 4, the first copy writes 2, 3, 4 and the second puts 5 at w[3].
    std::copy(m.ring.begin() + static_cast<std::ptrdiff_t>(h), m.ring.end(), w);
    std::copy(m.ring.begin(), m.ring.begin() + static_cast<std::ptrdiff_t>(h), w + (n - h));
}

void two_value_mean_column(TwoValueMean& t, const double* x, std::size_t n, double* out, std::uint8_t* own,
                           double* counted) {
    const std::size_t p = t.period();
    const double pd = static_cast<double>(p);
    const std::ptrdiff_t back = static_cast<std::ptrdiff_t>(p);
    LevelRun w = t.mean.equal;
    TwoValueSum pair = t.pair;
    std::memset(own, p == 1 ? WINDOW_OWN : 0, n);
    bool any = false;
    std::size_t j = 0;
    while (j < n) {
        const double v = x[j];
        if (pair.two.moved(v, w, p)) [[likely]] {
            w.last = v;
            w.run = 1;
            // The rows after it that differ from the two values before them
            // are third values after a run of one too (the window is of
            // three or more: a full one passed the test with a run of one or
            // more): the run of two values before each is those two.
            const std::size_t k = j + 1 + fast::near_repeat(x + j + 1, n - j - 1);
            // Rows skipped by the scan still have to leave their trace in the run state. For x =
            // 3, 4, 5, 4 with j = 0 the scan stops at row 3, whose 4 repeats the value two before
            // it, so other becomes x[1] = 4 and last becomes x[2] = 5.
            if (k > j + 1) {
                pair.two.other = x[k - 2];
                pair.two.run = 2;
                w.last = x[k - 1];
            }
            j = k;
            continue;
        }
        // The full step's rules: the bounce's count, then the run of equal values.
        const bool two = pair.value(v, w, p);
        // The bounce test above is given the run as it stood before v, so v may join the run only
        // after it.
        w.take(v);
        if (two) [[unlikely]] {
            // The p values ending at row j; win[-1] is the value that has just left. With p = 5
            // and j = 0 that is x[-5], the oldest value the caller must provide.
            const double* win = x + (static_cast<std::ptrdiff_t>(j) + 1 - back);
            const double s = pair.sum(v, win[-1], p, [&] {
                std::size_t c = 0;
                for (std::size_t q = 0; q < p; ++q) c += win[q] == v;
                return c;
            });
            // In a window of equal values the mean is v itself, with no division to round it.
            counted[j] = w.level_at(p) ? v : s / pd;
            own[j] = WINDOW_OWN | COUNTED;
            any = true;
        } else if (w.level_at(p)) {
            own[j] = WINDOW_OWN;
        }
        ++j;
    }
    // This call writes the plain means of the whole column, so the counted ones can only be laid
    // over them afterwards. The local run w is dropped, as the state of t.mean is left to this
    // call.
    sma_batch_exact(t.mean, x, n, out, n);
    if (any)
        for (std::size_t i = 0; i < n; ++i)
            if (own[i] & COUNTED) out[i] = counted[i];
    t.pair = pair;
}

AoColumns::AoColumns(std::size_t slow_period, std::size_t block_rows)
    : rows(block_rows),
      tape(slow_period + block_rows),
      fast(block_rows),
      slow(block_rows),
      counted(block_rows),
      values(block_rows),
      fast_own(block_rows),
      slow_own(block_rows) {}

std::size_t AwesomeOscillatorState::column(AoColumns& c, const double* h, const double* l, std::size_t m) {
    double* x = c.tape.data() + slow;
    m = fast::median_rows(h, l, m, x);
    // Nothing has been advanced yet, so a bad first row leaves the state as it was, and rows then
    // steps that row to answer its error.
    if (m == 0) return 0;
    // The tape must be filled before either column runs: both look back from x, and the slow
    // column advances the mean copied here. As fast is less than slow, the fast window lies within
    // the same stretch.
    unrolled_window(slow_mean.mean, c.tape.data());
    two_value_mean_column(fast_mean, x, m, c.fast.data(), c.fast_own.data(), c.counted.data());
    two_value_mean_column(slow_mean, x, m, c.slow.data(), c.slow_own.data(), c.counted.data());
    const double* fm = c.fast.data();
    const double* sm = c.slow.data();
    double* out = c.values.data();
    // The differences by groups of 64 rows, a group with a small one taken
    // again row by row.
    for (std::size_t g = 0; g < m; g += 64) {
        const std::size_t e = m - g < 64 ? m : g + 64;
        if (!fast::difference_rows(fm + g, sm + g, e - g, SMALL_DIFFERENCE, out + g)) [[likely]]
            continue;
        for (std::size_t j = g; j < e; ++j) {
            const double f = fm[j], s = sm[j];
            // The same test as in difference. Means of 4000 and 3999.996 differ by 0.004, under
            // the bound of about 0.0076, so both windows are looked at again.
            if (std::fabs(out[j]) <= SMALL_DIFFERENCE * (std::fabs(f) + std::fabs(s))) {
                const double* end = x + j + 1;
                out[j] = window_mean(end - fast, fast, f, c.fast_own[j]) -
                         window_mean(end - slow, slow, s, c.slow_own[j]);
            }
        }
    }
    return m;
}

Result<AwesomeOscillatorState> awesome_oscillator_new(std::size_t fast, std::size_t slow) {
    if (Status e = check_periods(fast, slow)) return *e;
    // Equal periods are refused too. A strictly longer slow window is also what lets callers take
    // the slow mean's readiness for that of both.
    if (fast >= slow) return CoreError::invalid_period("AO fast period must be strictly less than slow");
    if (fast > MAX_PERIOD || slow > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
    return AwesomeOscillatorState{TwoValueMean(fast), TwoValueMean(slow), fast, slow};
}

Result<AwesomeOscillator> AwesomeOscillator::create(std::size_t fast, std::size_t slow) {
    Result<AwesomeOscillatorState> s = awesome_oscillator_new(fast, slow);
    if (!s) return s.error();
    return AwesomeOscillator{std::move(s).value()};
}

Status AwesomeOscillator::batch(const std::array<std::span<const double>, 2>& cols, double* out,
                                std::size_t out_len) {
    const std::size_t n = cols[0].size();
    assert_batch_lengths(n, out_len);
    return ao.rows(
        cols[0].data(), cols[1].data(), n, [&](std::size_t i, std::optional<double> v) { put_answer(out + i, v); },
        [&](std::size_t i, const double* v, std::size_t m) { std::copy(v, v + m, out + i); });
}

}  // namespace brenzo::core
