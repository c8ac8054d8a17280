#include "core/indicators/momentum/dpo.hpp"

#include "core/blocks/spike.hpp"

namespace brenzo::core {

Result<Dpo> Dpo::create(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    const std::size_t shift = period / 2 + 1;
    const std::size_t g = period > shift + 1 ? period : shift + 1;
    return Dpo{0, 0.0, Ring<double>(g), period, shift, g, 0.0, 0, LevelRun{}};
}

std::optional<double> Dpo::update(double x) {
    if (!below_burst(x)) [[unlikely]]
        return burst_update(x);
    return finite_update(x);
}

// A value at or above BURST_BOUND steps as any other; where it leaves the
// sum not finite (an overflow), the re-sum count starts again, so the window
// is summed again on the step it leaves.
std::optional<double> Dpo::burst_update(double x) {
    if (!is_finite(x)) return std::nullopt;
    const std::optional<double> v = finite_update(x);
    if (!is_finite(sum)) counter = 0;
    return v;
}

std::optional<double> Dpo::finite_update(double x) {
    equal.take(x);
    sum = x + sum;
    ++counter;
    bool spike = false;
    double shifted = 0.0;
    if (window.full()) [[likely]] {
        // The value leaving the sum is period inputs back, the one answered
        // shift back: both read before x replaces the oldest.
        const double old = window[capacity - period_];
        shifted = window[capacity - shift_];
        window.replace_front(x);
        sum = sum - old;
        spike = spike_left_finite(old, sum);
    } else {
        window.push_back(x);
        const std::size_t len = window.size();
        if (len > period_) {
            const double old = window[len - 1 - period_];
            sum = sum - old;
            spike = spike_left_finite(old, sum);
        }
        if (len < capacity) {
            if ((counter >= period_) | spike) resum();
            return std::nullopt;
        }
        shifted = window[len - 1 - shift_];
    }
    // The exact re-sum every period inputs, and at once where a spike leaves.
    if ((counter >= period_) | spike) [[unlikely]]
        resum();
    value_ = shifted - equal.level(sum / static_cast<double>(period_), period_);
    has_value = 1;
    return value_;
}

void Dpo::resum() {
    const std::size_t m = window.size();
    const std::size_t from = m > period_ ? m - period_ : 0;
    double s = -0.0;
    for (std::size_t i = from; i < m; ++i) s = s + window[i];
    sum = s;
    counter = 0;
}

// The step's arithmetic on the column: where the window is full and the
// last `capacity` rows of the column are finite inputs, every value the
// step reads from its window is a row of the column. A run of such rows
// ends at a non-finite row, where the window is rebuilt from the column.
void Dpo::batch(const double* in, std::size_t n, double* out, std::size_t out_n) {
    assert_batch_lengths(n, out_n);
    const std::size_t p = period_, k = shift_, g = capacity;
    const double divisor = static_cast<double>(p);
    std::size_t i = 0, finite_rows = 0;
    while (i < n) {
        if (!(finite_rows >= g && window.full())) {
            const std::optional<double> v = update(in[i]);
            out[i] = v ? *v : NO_VALUE;
            finite_rows = is_finite(in[i]) ? finite_rows + 1 : 0;
            ++i;
            continue;
        }
        double s = sum, last = equal.last;
        std::size_t c = counter, run = equal.run;
        const std::size_t from = i;
        for (; i < n && below_burst(in[i]); ++i) {
            const double x = in[i];
            run = x == last ? run + 1 : 1;
            last = x;
            s = x + s;
            ++c;
            const double old = in[i - p];
            s = s - old;
            if ((c >= p) | spike_left_finite(old, s)) [[unlikely]] {
                double t = -0.0;
                for (std::size_t j = i + 1 - p; j <= i; ++j) t = t + in[j];
                s = t;
                c = 0;
            }
            const double mean = p > 1 && run >= p ? x : s / divisor;
            out[i] = in[i - k] - mean;
        }
        sum = s;
        counter = c;
        equal.last = last;
        equal.run = run;
        if (i > from) {
            window.clear();
            for (std::size_t j = i - g; j < i; ++j) window.push_back(in[j]);
            value_ = out[i - 1];
            has_value = 1;
        }
        finite_rows = 0;
        // A non-finite row changes nothing; a value at or above BURST_BOUND
        // goes by the step.
        if (i < n && !is_finite(in[i])) out[i++] = NO_VALUE;
    }
}

}  // namespace brenzo::core
