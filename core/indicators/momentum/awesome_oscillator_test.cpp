// The awesome oscillator family's column roads against their steps: a
// running mean's column with the bounce rule (two_value_mean_column) against
// TwoValueMean::step, and the three classes' batches against update row by
// row, each row checked as a candle first.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/momentum/accelerator_oscillator.hpp"
#include "core/indicators/momentum/awesome_oscillator.hpp"
#include "core/indicators/momentum/awesome_oscillator_histogram.hpp"
#include "kernel_twins.hpp"

namespace {

using namespace brenzo::core;
using namespace brenzo::testing;

// Series the rules meet: motion, a grid with repeats, a bounce a tick
// apart, constants whose sums do not round back (92.12, then 0.1), a halt after motion, a
// spike that leaves, three values cycling.
std::vector<double> series(int kind, std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> z(0.0, 1.0);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(n);
    double v = 5500.0;
    for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
            case 0: x[i] = v += z(g); break;
            case 1: {  // cents near 20, a fifth of the values repeated
                if (u(g) >= 0.2) v += std::round(z(g) * 2.0);
                x[i] = (2000.0 + v - 5500.0) / 100.0;
                break;
            }
            case 2: x[i] = i < n / 3 ? (v += z(g)) : (u(g) < 0.4 ? 5500.01 : 5500.0); break;
            case 3: x[i] = i < n / 2 ? 92.12 : 0.1; break;
            case 4: x[i] = i < n / 2 ? (v += z(g)) : x[n / 2 - 1]; break;
            case 5: x[i] = i == n / 3 ? 1e12 : i == 2 * n / 3 ? 1e20 : (v += z(g)); break;
            default: x[i] = 10.0 + 0.01 * static_cast<double>(i % 3); break;
        }
    }
    return x;
}

// What a class that takes a window again keeps of a mean: its window's own
// bits (one value, equal values, two values counted).
bool own_by_state(const TwoValueMean& m) {
    const std::size_t n = m.period();
    return n == 1 || m.mean.equal.level_at(n) || m.pair.holds_two(n);
}

bool same_state(const TwoValueMean& a, const TwoValueMean& b) {
    const RunningMean &x = a.mean, &y = b.mean;
    std::vector<double> wx(x.period), wy(y.period);
    unrolled_window(x, wx.data());
    unrolled_window(y, wy.data());
    for (std::size_t i = 0; i < x.period; ++i)
        if (!same_bits(wx[i], wy[i])) return false;
    return same_bits(x.sum, y.sum) && x.filled == y.filled && x.since_reseed == y.since_reseed &&
           same_bits(x.equal.last, y.equal.last) && x.equal.run == y.equal.run &&
           same_bits(a.pair.two.other, b.pair.two.other) && a.pair.two.run == b.pair.two.run &&
           a.pair.newest == b.pair.newest && a.pair.before == b.pair.before;
}

}  // namespace

TEST(two_value_mean_column_is_the_step) {
    for (int kind = 0; kind <= 6; ++kind) {
        for (std::size_t p : {1, 2, 3, 5, 9, 34}) {
            const std::size_t lead = 3 * p + 7, n = 1200;
            const std::vector<double> x = series(kind, lead + n, 17 + kind);
            TwoValueMean road(p), steps(p);
            for (std::size_t i = 0; i < lead; ++i) {
                road.step(x[i]);
                steps.step(x[i]);
            }
            // The column in two pieces, each on a tape of the window before it.
            std::vector<double> got(n), counted(n);
            std::vector<std::uint8_t> own(n);
            for (std::size_t from : {std::size_t(0), n / 2 + 1}) {
                const std::size_t to = from ? n : n / 2 + 1;
                std::vector<double> tape(p + (to - from));
                unrolled_window(road.mean, tape.data());
                std::copy(x.data() + lead + from, x.data() + lead + to, tape.data() + p);
                two_value_mean_column(road, tape.data() + p, to - from, got.data() + from, own.data() + from,
                                      counted.data());
            }
            const std::string what = "kind " + std::to_string(kind) + " p=" + std::to_string(p);
            for (std::size_t i = 0; i < n; ++i) {
                const double want = answer(steps.step(x[lead + i]));
                if (!same_bits(got[i], want) || ((own[i] & WINDOW_OWN) != 0) != own_by_state(steps)) {
                    fail(__FILE__, __LINE__, what + ": row " + std::to_string(i) + " is " + show(got[i]) + ", not " +
                                                 show(want));
                    break;
                }
            }
            if (!same_state(road, steps)) fail(__FILE__, __LINE__, what + ": end state");
        }
    }
}

namespace {

struct Bars {
    std::vector<double> h, l;
};

// Medians of kind `kind` as bars a few ticks wide, or as one-price bars.
Bars bars(int kind, std::size_t n, std::uint64_t seed, bool one_price) {
    const std::vector<double> m = series(kind, n, seed);
    std::mt19937_64 g(seed + 1);
    std::uniform_int_distribution<int> w(0, 3);
    Bars b{m, m};
    if (!one_price)
        for (std::size_t i = 0; i < n; ++i) {
            const double d = 0.01 * w(g);
            b.h[i] = m[i] + d;
            b.l[i] = m[i] - d;
        }
    return b;
}

// A batch over rows [from, to) against update row by row on a twin, each
// row checked as the frame checks a candle of high and low: values up to the
// first bad row, the error, and the answers of both when fed on.
template <class T>
bool agrees(T& road, T& rows, const Bars& b, std::size_t from, std::size_t to, const std::string& what) {
    const std::size_t m = to - from;
    std::vector<double> got(m, -7.0), want(m, -7.0);
    const Status e = road.batch({std::span<const double>(b.h.data() + from, m),
                                 std::span<const double>(b.l.data() + from, m)},
                                got.data(), m);
    Status f;
    std::size_t applied = m;
    for (std::size_t i = 0; i < m; ++i) {
        const double h = b.h[from + i], l = b.l[from + i];
        if ((f = candle_check(l, h, l, l, 0.0))) {
            applied = i;
            break;
        }
        want[i] = answer(rows.update(Candle{l, h, l, l, 0.0, 0}));
    }
    if (e.has_value() != f.has_value() || (e && core_error_text(*e) != core_error_text(*f))) {
        fail(__FILE__, __LINE__, what + ": the error differs");
        return false;
    }
    for (std::size_t i = 0; i < applied; ++i)
        if (!same_value(got[i], want[i]) || (!std::isnan(want[i]) && !same_bits(got[i], want[i]))) {
            fail(__FILE__, __LINE__, what + ": row " + std::to_string(from + i) + " is " + show(got[i]) + ", not " +
                                         show(want[i]));
            return false;
        }
    for (std::size_t k = 0; k < 60; ++k) {
        const double v = 100.0 + std::sin(static_cast<double>(k)) * 3.0;
        const Candle c{v - 1.0, v, v - 1.0, v - 1.0, 0.0, 0};
        if (!same_value(answer(road.update(c)), answer(rows.update(c)))) {
            fail(__FILE__, __LINE__, what + ": the state after the batch");
            return false;
        }
    }
    return true;
}

template <class T, class Make>
void check_class(const char* name, Make&& make) {
    const std::size_t n = 5000;
    for (int kind = 0; kind <= 6; ++kind)
        for (bool one_price : {false, true}) {
            const Bars clean = bars(kind, n, 40 + kind, one_price);
            const std::string what =
                std::string(name) + " kind " + std::to_string(kind) + (one_price ? " one-price" : "");
            {
                T a = make(), c = make();
                agrees(a, c, clean, 0, n, what);
            }
            {
                // In pieces cut at a block's seam and elsewhere.
                T a = make(), c = make();
                for (auto [from, to] : {std::pair<std::size_t, std::size_t>{0, 37}, {37, 2085}, {2085, 2086},
                                        {2086, 4400}, {4400, n}})
                    agrees(a, c, clean, from, to, what + " in pieces");
            }
            // A bad row: in the warm-up, at the column road's first row, at a
            // block's seam and inside a later block.
            for (std::size_t at : {std::size_t(20), std::size_t(34), std::size_t(2082), std::size_t(3999)}) {
                for (int spoil = 0; spoil < 3; ++spoil) {
                    Bars b = clean;
                    if (spoil == 0) b.h[at] = std::nan("");
                    else if (spoil == 1) b.l[at] = -INFINITY;
                    else b.l[at] = b.h[at] + 0.5;
                    T a = make(), c = make();
                    agrees(a, c, b, 0, n, what + " bad row " + std::to_string(at));
                }
            }
        }
}

}  // namespace

TEST(awesome_family_batches_are_update) {
    check_class<AwesomeOscillator>("AO", [] { return AwesomeOscillator::create(5, 34).value(); });
    check_class<AwesomeOscillator>("AO(1, 3)", [] { return AwesomeOscillator::create(1, 3).value(); });
    check_class<AwesomeOscillator>("AO(3, 1100)", [] { return AwesomeOscillator::create(3, 1100).value(); });
    check_class<AwesomeOscillatorHistogram>("AOH", [] { return AwesomeOscillatorHistogram::create(5, 34, 5).value(); });
    check_class<AwesomeOscillatorHistogram>("AOH(2, 9, 2500)",
                                            [] { return AwesomeOscillatorHistogram::create(2, 9, 2500).value(); });
    check_class<AcceleratorOscillator>("AC", [] { return AcceleratorOscillator::create(5, 34, 5).value(); });
    check_class<AcceleratorOscillator>("AC(2, 9, 1)", [] { return AcceleratorOscillator::create(2, 9, 1).value(); });
    check_class<AcceleratorOscillator>("AC(5, 34, 3000)",
                                       [] { return AcceleratorOscillator::create(5, 34, 3000).value(); });
}
