// The block roads of the classes on window extremes (WilliamsR, Stochastic,
// Aroon, AroonOscillator, Donchian, MIDPRICE) against update, bit for bit: values and
// the state left, from fresh and fed states, in split batches, and with a bad
// row at block edges and inside blocks (the rows before it applied).
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/aroon.hpp"
#include "core/indicators/aroon_oscillator.hpp"
#include "core/indicators/donchian.hpp"
#include "core/indicators/midprice.hpp"
#include "core/indicators/stochastic.hpp"
#include "core/indicators/williams_r.hpp"
#include "kernel_twins.hpp"
#include "same_candles.hpp"

using namespace brenzo::core;
using brenzo::testing::fail;
using brenzo::testing::same;
using brenzo::testing::same_bits;

namespace {

using Bars = brenzo::testing::Hlc;

// Small integers around zero, zeros of either sign: ties everywhere, extremes
// of +0.0 against -0.0, closes at the high and at the low.
Bars tied_bars(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> step(-1, 1), wick(0, 1), pick(0, 3), sign(0, 1);
    // A sign is drawn only for a zero, so one bar can have a high of +0.0 and a low of -0.0: equal
    // when compared, different in bits.
    auto zero = [&](double v) { return v == 0.0 && sign(g) ? -0.0 : v; };
    Bars b;
    int x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        x += step(g);
        // The walk stays within -3 to 3, so with wicks of 0 or 1 highs reach at most 4 and lows at
        // least -4, and a window of any length is full of repeats.
        x = x > 3 ? 3 : x < -3 ? -3 : x;
        const double h = zero(x + wick(g)), l = zero(x - wick(g));
        const int k = pick(g);
        const double c = k == 0 ? h : k == 1 ? l : zero(x == 0 ? 0.0 : static_cast<double>(x));
        b.h.push_back(h);
        b.l.push_back(l);
        b.c.push_back(c < l ? l : c > h ? h : c);
    }
    return b;
}

// Bits tell +0.0 from -0.0, which == would not. Two NaNs match whatever their payload, because put
// writes QNAN for a row without an answer while a batch writes its own marker.
bool same_value(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

// The window's bars oldest first, as the ring keeps them.
bool same_window(const WindowExtremes& a, const WindowExtremes& b) {
    // The head itself is not compared: two rings that hold the same bars at different slots count
    // as equal.
    if (a.bars != b.bars || a.period != b.period) return false;
    // Before the window is full nobody reads the extremes, so they may differ. Afterwards their
    // bar numbers matter as much as their values, since push rescans only when that bar has left.
    if (a.full() && !(same_bits(a.hh, b.hh) && same_bits(a.ll, b.ll) && a.hh_bar == b.hh_bar && a.ll_bar == b.ll_bar))
        return false;
    const std::size_t held = a.bars < a.period ? static_cast<std::size_t>(a.bars) : a.period;
    for (std::size_t k = 0; k < held; ++k) {
        // The k-th oldest bar. With period 5 and 3 bars held, head is 3 and k = 0 gives (3 + 5 -
        // 3) % 5 = slot 0; once full, held equals the period and the oldest bar is at head.
        const std::size_t sa = (a.head + a.period - held + k) % a.period;
        const std::size_t sb = (b.head + b.period - held + k) % b.period;
        if (!same_bits(a.highs[sa], b.highs[sb]) || !same_bits(a.lows[sa], b.lows[sb])) return false;
    }
    return true;
}

// Slots are compared in place, so head must agree too. The sum is compared by bits because the
// same terms added in another order can round differently and carry that into later answers.
bool same_mean(const RunningMean& a, const RunningMean& b) {
    if (a.head != b.head || a.filled != b.filled || a.since_reseed != b.since_reseed || !same_bits(a.sum, b.sum))
        return false;
    for (std::size_t k = 0; k < a.period; ++k)
        if (!same_bits(a.ring[k], b.ring[k])) return false;
    return true;
}

// The extremes count only once the ring holds a bar; the size check before that lets one emptiness
// test stand for both sides.
bool same_aroon(const AroonState& a, const AroonState& b) {
    if (a.ring.size() != b.ring.size() || a.count != b.count) return false;
    for (std::size_t k = 0; k < a.ring.size(); ++k)
        if (!same_bits(a.ring[k].high, b.ring[k].high) || !same_bits(a.ring[k].low, b.ring[k].low)) return false;
    return a.ring.empty() ||
           (same_bits(a.hh, b.hh) && same_bits(a.ll, b.ll) && a.hh_at == b.hh_at && a.ll_at == b.ll_at);
}

// One class under test: how to make it, one row through update (NaN where it
// answers nothing), a batch over rows [from, to), and its state compared.
template <class T>
struct Adapter {
    std::string name;
    // Doubles written per row; outputs are laid out row after row, so row r starts at r * width.
    std::size_t width;
    // False for classes whose batch takes only highs and lows; check_bad_row then skips the rules
    // about the close.
    bool reads_close;
    // Bars needed for a full window. check_roads derives its fed counts, batch sizes and bad-row
    // positions from it, so a wrong value would move them off the edges they aim at.
    std::size_t window;
    std::function<T()> make;
    std::function<void(T&, const Bars&, std::size_t, double*)> update;
    // The output pointer is that of row `from`, not of row 0.
    std::function<Status(T&, const Bars&, std::size_t, std::size_t, double*)> batch;
    std::function<bool(const T&, const T&)> same_state;
};

// A missing answer fills the whole row with NaN, so each row has its full width whether or not the
// window is full.
template <std::size_t W>
void put(double* row, const std::optional<std::array<double, W>>& v) {
    for (std::size_t k = 0; k < W; ++k) row[k] = v ? (*v)[k] : brenzo::testing::QNAN;
}
void put(double* row, const std::optional<double>& v) { row[0] = v ? *v : brenzo::testing::QNAN; }

// Open and close are set to the low, so the candle keeps its rules whenever high >= low and the
// close column plays no part.
Candle hl_candle(const Bars& b, std::size_t i) { return Candle{b.l[i], b.h[i], b.l[i], b.l[i], 0.0, 0}; }
Candle hlc_candle(const Bars& b, std::size_t i) { return Candle{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0}; }

// Cols is the number of columns the class's batch takes. An empty range gives empty spans and an
// output length of 0.
template <class T, std::size_t Cols>
Status run_batch(T& s, const Bars& b, std::size_t from, std::size_t to, double* out, std::size_t width) {
    std::array<std::span<const double>, Cols> cols;
    cols[0] = {b.h.data() + from, to - from};
    cols[1] = {b.l.data() + from, to - from};
    // Decided at compile time, as an array of two columns has no cols[2].
    if constexpr (Cols == 3) cols[2] = {b.c.data() + from, to - from};
    return s.batch(cols, out, (to - from) * width);
}

Adapter<WilliamsR> williams(std::size_t p) {
    return {"WilliamsR(" + std::to_string(p) + ")", 1, true, p,
            [p] { return WilliamsR::create(p).value(); },
            [](WilliamsR& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hlc_candle(b, i))); },
            [](WilliamsR& s, const Bars& b, std::size_t f, std::size_t t, double* o) { return run_batch<WilliamsR, 3>(s, b, f, t, o, 1); },
            [](const WilliamsR& a, const WilliamsR& b) { return same_window(a.window, b.window); }};
}

// The window is k alone; the state also includes the mean over d, which must match down to its
// sum.
Adapter<Stochastic> stochastic(std::size_t k, std::size_t d) {
    return {"Stochastic(" + std::to_string(k) + ", " + std::to_string(d) + ")", 2, true, k,
            [k, d] { return Stochastic::create(k, d).value(); },
            [](Stochastic& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hlc_candle(b, i))); },
            [](Stochastic& s, const Bars& b, std::size_t f, std::size_t t, double* o) { return run_batch<Stochastic, 3>(s, b, f, t, o, 2); },
            [](const Stochastic& a, const Stochastic& b) {
                return same_window(a.window, b.window) && same_mean(a.d_mean, b.d_mean);
            }};
}

// The window is p + 1 bars, so for p = 14 the first full window ends at row 14, not 13.
Adapter<Aroon> aroon(std::size_t p) {
    return {"Aroon(" + std::to_string(p) + ")", 2, false, p + 1,
            [p] { return Aroon::create(p).value(); },
            [](Aroon& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hl_candle(b, i))); },
            [](Aroon& s, const Bars& b, std::size_t f, std::size_t t, double* o) { return run_batch<Aroon, 2>(s, b, f, t, o, 2); },
            [](const Aroon& a, const Aroon& b) { return same_aroon(a.s, b.s); }};
}

Adapter<AroonOscillator> aroon_oscillator(std::size_t p) {
    return {"AroonOscillator(" + std::to_string(p) + ")", 1, false, p + 1,
            [p] { return AroonOscillator::create(p).value(); },
            [](AroonOscillator& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hl_candle(b, i))); },
            [](AroonOscillator& s, const Bars& b, std::size_t f, std::size_t t, double* o) {
                return run_batch<AroonOscillator, 2>(s, b, f, t, o, 1);
            },
            [](const AroonOscillator& a, const AroonOscillator& b) {
                // The presence of `last` is compared first, so both sides hold a value when they
                // are dereferenced.
                return same_aroon(a.s, b.s) && a.last.has_value() == b.last.has_value() &&
                       (!a.last || same_bits(*a.last, *b.last));
            }};
}

Adapter<Donchian> donchian(std::size_t p) {
    return {"Donchian(" + std::to_string(p) + ")", 3, false, p,
            [p] { return Donchian::create(p).value(); },
            [](Donchian& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hl_candle(b, i))); },
            [](Donchian& s, const Bars& b, std::size_t f, std::size_t t, double* o) { return run_batch<Donchian, 2>(s, b, f, t, o, 3); },
            [](const Donchian& a, const Donchian& b) {
                if (a.window.size() != b.window.size()) return false;
                for (std::size_t k = 0; k < a.window.size(); ++k)
                    if (!same(a.window[k], b.window[k])) return false;
                return true;
            }};
}

// It reads the close, as its batch takes three columns, so a bad close must be refused here too.
Adapter<Midprice> midprice(std::size_t p) {
    return {"MIDPRICE(" + std::to_string(p) + ")", 1, true, p,
            [p] { return Midprice::create(p).value(); },
            [](Midprice& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hlc_candle(b, i))); },
            [](Midprice& s, const Bars& b, std::size_t f, std::size_t t, double* o) { return run_batch<Midprice, 3>(s, b, f, t, o, 1); },
            [](const Midprice& a, const Midprice& b) {
                if (a.highs.size() != b.highs.size()) return false;
                for (std::size_t k = 0; k < a.highs.size(); ++k)
                    if (!same_bits(a.highs[k], b.highs[k]) || !same_bits(a.lows[k], b.lows[k])) return false;
                return true;
            }};
}

template <class T>
void check_rows(const Adapter<T>& a, const std::string& what, const std::vector<double>& got,
                const std::vector<double>& want) {
    // Stops at the first difference, so one early error does not report every row after it. The
    // index counts values, not rows: with width 2, value 5 is the second output of row 2.
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!same_value(got[i], want[i])) {
            fail(__FILE__, __LINE__, a.name + " " + what + ": value " + std::to_string(i) + " is " +
                                         std::to_string(got[i]) + ", not " + std::to_string(want[i]));
            return;
        }
}

// The updates of rows [from, to) on s, their answers.
template <class T>
std::vector<double> by_updates(const Adapter<T>& a, T& s, const Bars& b, std::size_t from, std::size_t to) {
    std::vector<double> out((to - from) * a.width);
    // Row i lands at its distance from `from`: with width 3 and from = 10, row 12 starts at index
    // 6.
    for (std::size_t i = from; i < to; ++i) a.update(s, b, i, out.data() + (i - from) * a.width);
    return out;
}

// Both objects continue alike: the same state now, and the same answers to
// a window's worth of further bars.
template <class T>
void check_same_course(const Adapter<T>& a, const std::string& what, T& got, T& want) {
    // Both objects are advanced by this check, so it has to be the last use of them.
    if (!a.same_state(got, want)) fail(__FILE__, __LINE__, a.name + " " + what + ": the state differs");
    // Longer than the window, so every bar held now leaves it and a wrongly kept extreme or bar
    // number has the chance to show in the answers.
    const Bars more = tied_bars(a.window + 40, 77);
    check_rows(a, what + ", then updates", by_updates(a, got, more, 0, more.h.size()),
               by_updates(a, want, more, 0, more.h.size()));
}

// Batches over rows [0, n) in the given pieces, after `fed` rows by update,
// against updates over every row.
template <class T>
void check_batches(const Adapter<T>& a, const Bars& b, std::size_t fed, const std::vector<std::size_t>& pieces) {
    const std::string what = "fed " + std::to_string(fed) + ", " + std::to_string(pieces.size()) + " pieces";
    T got = a.make(), want = a.make();
    // Run only for the state it leaves; the answers of the fed rows are dropped here and cut from
    // the expected ones below.
    by_updates(a, got, b, 0, fed);
    std::vector<double> rows = by_updates(a, want, b, 0, b.h.size());
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(fed * a.width));
    // Prefilled with -7.0 so that a value the batch never writes stands out against the expected
    // one.
    std::vector<double> out((b.h.size() - fed) * a.width, -7.0);
    std::size_t at = fed;
    for (std::size_t len : pieces) {
        // The last piece is cut at the end of the data, and pieces after that are empty. With w =
        // 600 and 1203 rows fed, the fifth piece would reach 3525 of 3400 rows, so it is cut and
        // the sixth has none.
        const std::size_t to = at + len < b.h.size() ? at + len : b.h.size();
        if (Status e = a.batch(got, b, at, to, out.data() + (at - fed) * a.width))
            fail(__FILE__, __LINE__, a.name + " " + what + ": " + core_error_text(*e));
        at = to;
    }
    check_rows(a, what, out, rows);
    check_same_course(a, what, got, want);
}

struct Hazard {
    int rule;  // 0 finite, 1 high >= low, 2 close above the high, 3 close below the low
    const char* text;
};
const Hazard HAZARDS[] = {
    {0, "invalid candle: open, high, low, close must all be finite"},
    {1, "invalid candle: high must be >= low"},
    {2, "invalid candle: high must be >= open and >= close"},
    {3, "invalid candle: low must be <= open and <= close"},
};

// A bad row at `at`: the batch raises its rule and leaves the state of the
// updates of the rows before it.
template <class T>
void check_bad_row(const Adapter<T>& a, Bars b, std::size_t fed, std::size_t at, const Hazard& hz) {
    if (hz.rule >= 2 && !a.reads_close) return;
    // An infinite high still passes the high >= low and close rules, so only the finite check can
    // catch it.
    if (hz.rule == 0) b.h[at] = std::numeric_limits<double>::infinity();
    // This also puts the close below the low; the expected text therefore requires that high >=
    // low is checked first.
    if (hz.rule == 1) b.l[at] = b.h[at] + 1.0;
    if (hz.rule == 2) b.c[at] = b.h[at] + 0.5;
    if (hz.rule == 3) b.c[at] = b.l[at] - 0.5;
    const std::string what = "bad row " + std::to_string(at) + " (rule " + std::to_string(hz.rule) + ")";
    T got = a.make(), want = a.make();
    by_updates(a, got, b, 0, fed);
    // The reference never sees the bad row: it stops just before `at`, where the batch's state
    // must stop as well. This needs fed <= at.
    by_updates(a, want, b, 0, at);
    std::vector<double> out((b.h.size() - fed) * a.width);
    const Status e = a.batch(got, b, fed, b.h.size(), out.data());
    if (!e || core_error_text(*e) != hz.text)
        fail(__FILE__, __LINE__, a.name + " " + what + ": " + (e ? core_error_text(*e) : "no error"));
    check_same_course(a, what, got, want);
}

template <class T>
void check_roads(const Adapter<T>& a) {
    // Even after the largest feed of 2 * w + 3 rows, w + 1597 rows remain for the batches.
    const std::size_t w = a.window, n = 3 * w + 1600;
    for (int kind = 0; kind < 2; ++kind) {
        const Bars b = kind == 0 ? tied_bars(n, w) : brenzo::testing::random_hlc(n, w + 1);
        // From fresh, and fed fewer, exactly enough, and more rows than the
        // window holds; whole and in pieces of every size class.
        for (std::size_t fed : {std::size_t{0}, w > 3 ? w - 3 : 0, w - 1, w, w + 5, 2 * w + 3}) {
            check_batches(a, b, fed, {n});
            check_batches(a, b, fed, {1, 7, w, 513, 2 * w + 1, n});
        }
        // A bad row while the window fills, at the block edges and inside a
        // block, and the last row.
        const std::size_t block = WindowRun::rows_per_block(w);
        const std::size_t first = w - 1;  // the first row of the blocks
        for (std::size_t at : {std::size_t{2}, first, first + 1, first + block - 1, first + block,
                               first + block + 1, first + block + 200, n - 1}) {
            // The block length depends on w, so positions past the first block may lie beyond the
            // data.
            if (at >= n) continue;
            for (const Hazard& hz : HAZARDS) {
                check_bad_row(a, b, 0, at, hz);
                // With the window already full there are no filling rows, so the batch starts at
                // row w + 3 and the same bad row falls at another place in it. The strict
                // comparison leaves at least one good row before it.
                if (at > w + 3) check_bad_row(a, b, w + 3, at, hz);
            }
        }
    }
    // Batches shorter than the window, and an empty one.
    const Bars b = tied_bars(w + 2, 5);
    // For w = 14 the 16 bars go in as 0, 1, 13 and 2 rows: the third batch just fills the window,
    // and the final piece is empty because the data has run out.
    check_batches(a, b, 0, {0, 1, w > 1 ? w - 1 : 1, 2, 1});
}

}  // namespace

TEST(window_batches_williams_r) {
    // With period 1 no rows are needed to fill the window, and tied bars often have high equal to
    // low, which takes the zero-range answer of -50.
    for (std::size_t p : {1u, 2u, 3u, 14u, 33u, 600u, 1300u}) check_roads(williams(p));
}

TEST(window_batches_stochastic) {
    // The first pair is spelled out to give the list its element type. In {2, 5} and {9, 40} d is
    // larger than k, while the batch edges still follow k.
    for (auto [k, d] : {std::pair{1u, 1u}, {2u, 5u}, {14u, 3u}, {9u, 40u}, {700u, 3u}}) check_roads(stochastic(k, d));
}

TEST(window_batches_aroon) {
    // The window is one bar longer than the period, so 511 and 512 test windows of 512 and 513
    // bars.
    for (std::size_t p : {1u, 2u, 14u, 40u, 511u, 512u, 900u}) {
        check_roads(aroon(p));
        check_roads(aroon_oscillator(p));
    }
}

TEST(window_batches_donchian) {
    // Period 1 makes w - 1 zero, so the first position aimed at is row 0 and every row has a full
    // window.
    for (std::size_t p : {1u, 2u, 20u, 64u, 513u, 1100u}) check_roads(donchian(p));
}

TEST(window_batches_midprice) {
    for (std::size_t p : {1u, 2u, 14u, 300u}) check_roads(midprice(p));
}
