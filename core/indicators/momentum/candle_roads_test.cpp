// The column roads of BalanceOfPower and UltimateOscillator against the
// frame's rule: each row checked as a candle just before it is applied, the
// first bad row's error answered after the rows before it were applied.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/momentum/balance_of_power.hpp"
#include "core/indicators/oscillators/ultimate_oscillator.hpp"
#include "kernel_twins.hpp"

namespace {

using namespace brenzo::core;
using brenzo::testing::answer;
using brenzo::testing::fail;
using brenzo::testing::same_bits;
using brenzo::testing::same_value;

struct Ohlc {
    std::vector<double> o, h, l, c;
};

Ohlc bars(std::size_t n, std::uint64_t seed) {
    const brenzo::testing::Hlc b = brenzo::testing::random_hlc(n, seed);
    Ohlc r{std::vector<double>(n), b.h, b.l, b.c};
    for (std::size_t i = 0; i < n; ++i) r.o[i] = i ? b.c[i - 1] : b.c[0];
    for (std::size_t i = 0; i < n; ++i) {
        r.h[i] = std::fmax(r.h[i], r.o[i]);
        r.l[i] = std::fmin(r.l[i], r.o[i]);
    }
    return r;
}

// Ways a row breaks a rule, each with the field it touches.
struct Spoil {
    int field;  // 0 open, 1 high, 2 low, 3 close
    double value;
};
const Spoil SPOILS[] = {{0, NAN}, {1, INFINITY}, {2, -INFINITY}, {3, NAN}, {1, -1e9}, {2, 1e9}, {0, 1e9}, {3, -1e9}};

void spoil(Ohlc& b, std::size_t at, const Spoil& s) {
    std::vector<double>* f[] = {&b.o, &b.h, &b.l, &b.c};
    (*f[s.field])[at] = s.value;
}

bool same_status(const Status& a, const Status& b) {
    return a.has_value() == b.has_value() && (!a || core_error_text(*a) == core_error_text(*b));
}

// The reference: update over each row that passes the candle rules, stopping
// at the first that does not. `open_is_close` for the classes without an
// open column.
template <class T>
Status by_rows(T& t, const Ohlc& b, std::size_t from, std::size_t to, bool open_is_close, std::vector<double>& out) {
    for (std::size_t i = from; i < to; ++i) {
        const double o = open_is_close ? b.c[i] : b.o[i];
        if (Status e = candle_check(o, b.h[i], b.l[i], b.c[i], 0.0)) return e;
        out[i] = answer(std::optional<double>(t.update(Candle{o, b.h[i], b.l[i], b.c[i], 0.0, 0})));
    }
    return std::nullopt;
}

// The first bad row of [from, to), or to.
std::size_t first_bad(const Ohlc& b, std::size_t from, std::size_t to, bool open_is_close) {
    for (std::size_t i = from; i < to; ++i)
        if (candle_check(open_is_close ? b.c[i] : b.o[i], b.h[i], b.l[i], b.c[i], 0.0)) return i;
    return to;
}

using UoCore = UltimateOscillator::Core;

bool same_uo(const UltimateOscillator& a, const UltimateOscillator& b) {
    const UoCore &x = a.k, &y = b.k;
    if (x.has_prev != y.has_prev || x.has_value != y.has_value || x.head != y.head || x.size != y.size ||
        x.pushed != y.pushed)
        return false;
    const double xs[] = {x.prev_close, x.value, x.sb, x.st, x.mb, x.mt, x.lb, x.lt};
    const double ys[] = {y.prev_close, y.value, y.sb, y.st, y.mb, y.mt, y.lb, y.lt};
    for (std::size_t k = 0; k < 8; ++k)
        if (!same_bits(xs[k], ys[k])) return false;
    for (std::size_t j = 0; j < x.size; ++j) {
        const std::size_t s = (x.head + j) % x.cap;
        if (!same_bits(a.ring[s].bp, b.ring[s].bp) || !same_bits(a.ring[s].tr, b.ring[s].tr)) return false;
    }
    return true;
}

// One batch over rows [from, to) of `b` against the rows one by one; answers
// whether both agree (values up to the first bad row, error, state).
template <class T, class Batch, class Same>
bool agrees(T& road, T& rows, const Ohlc& b, std::size_t from, std::size_t to, bool open_is_close, Batch&& batch,
            Same&& same) {
    std::vector<double> got(b.c.size(), -7.0), want(b.c.size(), -7.0);
    const Status e = batch(road, from, to, got.data() + from);
    const Status f = by_rows(rows, b, from, to, open_is_close, want);
    const std::size_t applied = first_bad(b, from, to, open_is_close);
    return same_status(e, f) &&
           std::equal(got.begin() + from, got.begin() + applied, want.begin() + from, same_value) && same(road, rows);
}

Status bop_batch(BalanceOfPower& t, const Ohlc& b, std::size_t from, std::size_t to, double* out) {
    const std::size_t m = to - from;
    return t.batch({std::span<const double>(b.o.data() + from, m), std::span<const double>(b.h.data() + from, m),
                    std::span<const double>(b.l.data() + from, m), std::span<const double>(b.c.data() + from, m)},
                   out, m);
}

Status uo_batch(UltimateOscillator& t, const Ohlc& b, std::size_t from, std::size_t to, double* out) {
    const std::size_t m = to - from;
    return t.batch({std::span<const double>(b.h.data() + from, m), std::span<const double>(b.l.data() + from, m),
                    std::span<const double>(b.c.data() + from, m)},
                   out, m);
}

}  // namespace

TEST(balance_of_power_road_stops_at_the_first_bad_row) {
    const std::size_t n = 1500;
    const Ohlc clean = bars(n, 3);
    auto same = [](const BalanceOfPower& a, const BalanceOfPower& b) { return a.seen == b.seen; };
    auto batch = [&](const Ohlc& b) {
        return [&b](BalanceOfPower& t, std::size_t from, std::size_t to, double* out) {
            return bop_batch(t, b, from, to, out);
        };
    };
    {
        BalanceOfPower a, c;
        CHECK(agrees(a, c, clean, 0, n, false, batch(clean), same));
        // Flat bars answer 0.0.
        Ohlc flat = clean;
        for (std::size_t i = 100; i < 700; ++i) flat.o[i] = flat.h[i] = flat.l[i] = flat.c[i] = 5.0;
        BalanceOfPower d, e;
        CHECK(agrees(d, e, flat, 0, n, false, batch(flat), same));
    }
    for (std::size_t at : {0, 1, 3, 4, 510, 511, 512, 513, 700, 1023, 1024, 1499}) {
        for (const Spoil& s : SPOILS) {
            Ohlc b = clean;
            spoil(b, at, s);
            BalanceOfPower a, c;
            if (!agrees(a, c, b, 0, n, false, batch(b), same))
                fail(__FILE__, __LINE__, "BalanceOfPower: bad row at " + std::to_string(at));
            // A batch that starts at the bad row applies nothing.
            BalanceOfPower d, e;
            CHECK(agrees(d, e, b, at, n, false, batch(b), same) && !d.seen);
        }
    }
}

TEST(ultimate_oscillator_road_matches_rows) {
    const std::size_t n = 5000;
    const Ohlc clean = bars(n, 8);
    struct Windows {
        std::size_t s, m, l;
    };
    const Windows windows[] = {{7, 14, 28}, {28, 14, 7}, {1, 1, 1}, {3, 1, 2}, {5, 40, 2},
                               {2048, 3, 9}, {2049, 3, 9}};  // the kernel's largest window, and one beyond
    auto batch = [&](const Ohlc& b) {
        return [&b](UltimateOscillator& t, std::size_t from, std::size_t to, double* out) {
            return uo_batch(t, b, from, to, out);
        };
    };
    for (const Windows& w : windows) {
        const UltimateOscillator fresh = UltimateOscillator::create(w.s, w.m, w.l).value();
        const std::string name =
            "UltimateOscillator(" + std::to_string(w.s) + "," + std::to_string(w.m) + "," + std::to_string(w.l) + ")";
        // Whole, cut in pieces (a piece shorter than the windows among them),
        // and after some updates.
        for (const std::vector<std::size_t>& cuts :
             {std::vector<std::size_t>{}, std::vector<std::size_t>{1, 30, 31, 1200, 4097}, std::vector<std::size_t>{2500}}) {
            UltimateOscillator a = fresh, c = fresh;
            std::size_t from = 0;
            bool ok = true;
            for (std::size_t k = 0; k <= cuts.size() && ok; ++k) {
                const std::size_t to = k < cuts.size() ? cuts[k] : n;
                ok = agrees(a, c, clean, from, to, true, batch(clean), same_uo);
                from = to;
            }
            if (!ok) fail(__FILE__, __LINE__, name + ": clean column");
            // The next updates continue alike.
            for (std::size_t i = 0; i < 20; ++i) {
                const Candle k{clean.c[i], clean.h[i], clean.l[i], clean.c[i], 0.0, 0};
                CHECK_BITS(answer(a.update(k)), answer(c.update(k)));
            }
        }
        // A bad row at the block edges of the kernel, inside, and at the end;
        // from a fresh object and from one with rows behind it.
        for (std::size_t at : {std::size_t(0), w.l + 2, std::size_t(2100), std::size_t(4095), std::size_t(4096),
                               std::size_t(4097), std::size_t(4200), n - 1}) {
            for (const Spoil& s : SPOILS) {
                if (s.field == 0) continue;  // no open column
                Ohlc b = clean;
                spoil(b, at, s);
                UltimateOscillator a = fresh, c = fresh;
                if (!agrees(a, c, b, 0, n, true, batch(b), same_uo))
                    fail(__FILE__, __LINE__, name + ": bad row at " + std::to_string(at));
                UltimateOscillator d = fresh, e = fresh;
                std::vector<double> sink(n);
                CHECK(!by_rows(d, clean, 0, 1000, true, sink));
                CHECK(!by_rows(e, clean, 0, 1000, true, sink));
                if (!agrees(d, e, b, 1000, n, true, batch(b), same_uo))
                    fail(__FILE__, __LINE__, name + ": used object, bad row at " + std::to_string(at));
            }
        }
    }
}

// Sums that overflow with valid bars (ranges beyond the largest double): the
// kernel's sums and divisions go as the step's.
TEST(ultimate_oscillator_road_overflowing_ranges) {
    Ohlc b = bars(3000, 4);
    for (std::size_t k = 1000; k < 1010; ++k) {
        b.h[k] = DBL_MAX;
        b.l[k] = -DBL_MAX;
        b.c[k] = k % 2 ? DBL_MAX : -DBL_MAX;
    }
    auto batch = [&](UltimateOscillator& t, std::size_t from, std::size_t to, double* out) {
        return uo_batch(t, b, from, to, out);
    };
    UltimateOscillator a = UltimateOscillator::create(7, 14, 28).value(), c = a;
    CHECK(agrees(a, c, b, 0, 3000, true, batch, same_uo));
}
