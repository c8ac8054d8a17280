// The block roads of the classes on window extremes (WilliamsR, Stochastic,
// Aroon, AroonOscillator, Donchian, MIDPRICE, ChandelierExit, ChandeKrollStop,
// DonchianStop, MurreyMathLines) against update, bit for bit: values and the
// state left, from fresh and fed states, in split batches, and with a bad row
// at block edges and inside blocks (the rows before it applied); and those of
// the value series MIDPOINT and ROLLINGMINMAX, with values that are not
// finite (skipped) at block edges, inside blocks and in runs longer than one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/indicators/bands/donchian.hpp"
#include "core/indicators/oscillators/stochastic.hpp"
#include "core/indicators/oscillators/williams_r.hpp"
#include "core/indicators/pivots/murrey_math_lines.hpp"
#include "core/indicators/statistics/midpoint.hpp"
#include "core/indicators/statistics/midprice.hpp"
#include "core/indicators/statistics/rollingminmax.hpp"
#include "core/indicators/stops/chande_kroll_stop.hpp"
#include "core/indicators/stops/chandelier_exit.hpp"
#include "core/indicators/stops/donchian_stop.hpp"
#include "core/indicators/trend/aroon.hpp"
#include "core/indicators/trend/aroon_oscillator.hpp"
#include "kernel_twins.hpp"
#include "same_candles.hpp"

using namespace brenzo::core;
using brenzo::testing::fail;
using brenzo::testing::same;
using brenzo::testing::same_bits;
using brenzo::testing::same_value;

namespace {

using Bars = brenzo::testing::Hlc;

// Small integers around zero, zeros of either sign: ties everywhere, extremes
// of +0.0 against -0.0, closes at the high and at the low.
Bars tied_bars(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> step(-1, 1), wick(0, 1), pick(0, 3), sign(0, 1);
    // A sign is drawn only when the value is zero, so the number of draws from the generator
    // depends on the values. Changing one condition shifts the rest of the series for the same
    // seed.
    auto zero = [&](double v) { return v == 0.0 && sign(g) ? -0.0 : v; };
    Bars b;
    int x = 0;
    for (std::size_t i = 0; i < n; ++i) {
        x += step(g);
        x = x > 3 ? 3 : x < -3 ? -3 : x;
        // Each wick is 0 or 1, so a bar spans 0 to 2 and a flat bar is possible. With x held to
        // -3..3, highs reach 4 and lows reach -4.
        const double h = zero(x + wick(g)), l = zero(x - wick(g));
        const int k = pick(g);
        // One close in four is the high itself, sign of zero included, and one in four is the low;
        // the others take the middle value x with a zero sign of their own.
        const double c = k == 0 ? h : k == 1 ? l : zero(x == 0 ? 0.0 : static_cast<double>(x));
        b.h.push_back(h);
        b.l.push_back(l);
        // Zeros of either sign compare equal, so this clamp never swaps a -0.0 close for a +0.0
        // bound.
        b.c.push_back(c < l ? l : c > h ? h : c);
    }
    return b;
}

// Prices at the ends of the doubles' range beside small ones: ranges and true
// ranges that overflow, so averages turn infinite (and, with a window of one,
// NaN) and the levels take their half-scale forms.
Bars huge_bars(std::size_t n, std::uint64_t seed) {
    const double v[] = {-1.7e308, -1e308, -1.0, 0.0, 2.0, 1e308, 1.7e308};
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> pick(0, 6), calm(0, 3);
    Bars b;
    for (std::size_t i = 0; i < n; ++i) {
        // Mostly small bars, now and then a wide one.
        double p[3];
        // Three draws in four pick from -1, 0 and 2 (indexes 2 to 4), the fourth from the whole
        // table. A bar from -1.7e308 to 1.7e308 has a range of 3.4e308, which overflows to
        // infinity though each price is finite.
        for (double& x : p) x = calm(g) ? v[2 + pick(g) % 3] : v[pick(g)];
        // Sorting the three prices gives low <= close <= high, so the rows pass the candle rules
        // and an error can come only from a row damaged on purpose.
        std::sort(p, p + 3);
        b.l.push_back(p[0]);
        b.c.push_back(p[1]);
        b.h.push_back(p[2]);
    }
    return b;
}

// Flat bars at zero of either sign and now and then a bar of -1 to 1: flat
// windows whose extremes are +0.0 against -0.0, with no range to scale.
Bars zero_bars(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> sign(0, 1), calm(0, 15);
    Bars b;
    for (std::size_t i = 0; i < n; ++i) {
        const bool flat = calm(g) != 0;
        // The signs of high, low and close are drawn apart, so a flat bar may have a high of -0.0
        // over a low of +0.0. The two compare equal, so the bar still meets high >= low.
        b.h.push_back(flat ? (sign(g) ? -0.0 : 0.0) : 1.0);
        b.l.push_back(flat ? (sign(g) ? -0.0 : 0.0) : -1.0);
        b.c.push_back(flat ? (sign(g) ? -0.0 : 0.0) : 0.0);
    }
    return b;
}


// The window's bars oldest first, as the ring keeps them.
bool same_window(const WindowExtremes& a, const WindowExtremes& b) {
    // The slot heads are deliberately not compared: WindowExtremes::take_rows rebuilds the window
    // from slot 0, while push goes on around the ring, so equal windows may lie at different
    // offsets.
    if (a.bars != b.bars || a.period != b.period) return false;
    // The bar numbers of the extremes are compared as well as their values. With equal prices in
    // the window, a batch that kept the older one would answer alike for now but would rescan at a
    // different bar later.
    if (a.full() && !(same_bits(a.hh, b.hh) && same_bits(a.ll, b.ll) && a.hh_bar == b.hh_bar && a.ll_bar == b.ll_bar))
        return false;
    // Until the window is full only the first slots hold bars; the others were allocated without a
    // value and must not be read.
    const std::size_t held = a.bars < a.period ? static_cast<std::size_t>(a.bars) : a.period;
    for (std::size_t k = 0; k < held; ++k) {
        // The oldest held bar lies `held` slots behind the head. With period 5 and head 2, a full
        // window is read from slots 2, 3, 4, 0, 1; with 3 bars held and head 3, from slots 0, 1,
        // 2.
        const std::size_t sa = (a.head + a.period - held + k) % a.period;
        const std::size_t sb = (b.head + b.period - held + k) % b.period;
        if (!same_bits(a.highs[sa], b.highs[sb]) || !same_bits(a.lows[sa], b.lows[sb])) return false;
    }
    return true;
}

// The previous close is compared by value only where both have one; the presence test comes first
// so that neither empty optional is read. The seeding sum and count are compared too, so a batch
// that stops during the warm-up is checked as well.
bool same_atr(const AtrState& a, const AtrState& b) {
    return a.prev_close.has_value() == b.prev_close.has_value() &&
           (!a.prev_close || same_bits(*a.prev_close, *b.prev_close)) && same_bits(a.seed_sum, b.seed_sum) &&
           a.seed_count == b.seed_count && same_bits(a.value_, b.value_) && a.seeded == b.seeded;
}

// Compares by logical position, so two rings with the same contents count as equal wherever their
// storage starts.
bool same_ring(const Ring<double>& a, const Ring<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!same_bits(a[k], b[k])) return false;
    return true;
}

// Stricter than same_window: the head and the physical slots must agree, and so must the count
// since the last reseed. That count has to match because a reseed at another row would round the
// sum differently.
bool same_mean(const RunningMean& a, const RunningMean& b) {
    if (a.head != b.head || a.filled != b.filled || a.since_reseed != b.since_reseed || !same_bits(a.sum, b.sum))
        return false;
    for (std::size_t k = 0; k < a.period; ++k)
        if (!same_bits(a.ring[k], b.ring[k])) return false;
    return true;
}

// The extremes and their positions are compared only once the ring holds something; before the
// first bar they carry no meaning for the comparison.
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
    // Values per row; the answers of row i start at i * width in a flat output.
    std::size_t width;
    // Whether the batch takes a close column. check_bad_row skips the two close rules where this
    // is false, as the batch could not see such a row.
    bool reads_close;
    // Bars in a full window, which is not always the class's parameter: the Aroon adapters give p
    // + 1. The block edges that check_roads aims at are derived from it.
    std::size_t window;
    // Must give a new object with state of its own at each call, because each check advances two
    // of them side by side.
    std::function<T()> make;
    std::function<void(T&, const Bars&, std::size_t, double*)> update;
    std::function<Status(T&, const Bars&, std::size_t, std::size_t, double*)> batch;
    std::function<bool(const T&, const T&)> same_state;
    bool edges = false;   // also run over huge_bars and zero_bars
    std::size_t lag = 0;  // rows after the window fills before the first answer
};

template <std::size_t W>
void put(double* row, const std::optional<std::array<double, W>>& v) {
    // A row without an answer becomes NaN in each of its W cells, the form in which the batch
    // output is compared.
    for (std::size_t k = 0; k < W; ++k) row[k] = v ? (*v)[k] : brenzo::testing::QNAN;
}
void put(double* row, const std::optional<double>& v) { row[0] = v ? *v : brenzo::testing::QNAN; }

// The low stands in for the open and the close, so a row with valid high and low cannot fail a
// rule about prices this class does not read.
Candle hl_candle(const Bars& b, std::size_t i) { return Candle{b.l[i], b.h[i], b.l[i], b.l[i], 0.0, 0}; }
// The open repeats the close, so the rules on open and close are decided by the close column
// alone, as they are in a batch that gets no open.
Candle hlc_candle(const Bars& b, std::size_t i) { return Candle{b.c[i], b.h[i], b.l[i], b.c[i], 0.0, 0}; }

// Cols picks high and low, or high, low and close, in that order. The spans start at row `from`
// and the output is sized for the same rows, so the batch sees them as its rows 0 to to - from.
template <class T, std::size_t Cols>
Status run_batch(T& s, const Bars& b, std::size_t from, std::size_t to, double* out, std::size_t width) {
    std::array<std::span<const double>, Cols> cols;
    cols[0] = {b.h.data() + from, to - from};
    cols[1] = {b.l.data() + from, to - from};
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

// Besides the window, the running mean is part of the state, so d matters to the comparison
// although the adapter's window is k.
Adapter<Stochastic> stochastic(std::size_t k, std::size_t d) {
    return {"Stochastic(" + std::to_string(k) + ", " + std::to_string(d) + ")", 2, true, k,
            [k, d] { return Stochastic::create(k, d).value(); },
            [](Stochastic& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hlc_candle(b, i))); },
            [](Stochastic& s, const Bars& b, std::size_t f, std::size_t t, double* o) { return run_batch<Stochastic, 3>(s, b, f, t, o, 2); },
            [](const Stochastic& a, const Stochastic& b) {
                return same_window(a.window, b.window) && same_mean(a.d_mean, b.d_mean);
            }};
}

Adapter<Aroon> aroon(std::size_t p) {
    return {"Aroon(" + std::to_string(p) + ")", 2, false, p + 1,
            [p] { return Aroon::create(p).value(); },
            [](Aroon& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hl_candle(b, i))); },
            [](Aroon& s, const Bars& b, std::size_t f, std::size_t t, double* o) { return run_batch<Aroon, 2>(s, b, f, t, o, 2); },
            [](const Aroon& a, const Aroon& b) { return same_aroon(a.s, b.s); }};
}

// Shares the Aroon state check and adds the last answer, which this class stores; a batch has to
// leave it as the final update would.
Adapter<AroonOscillator> aroon_oscillator(std::size_t p) {
    return {"AroonOscillator(" + std::to_string(p) + ")", 1, false, p + 1,
            [p] { return AroonOscillator::create(p).value(); },
            [](AroonOscillator& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hl_candle(b, i))); },
            [](AroonOscillator& s, const Bars& b, std::size_t f, std::size_t t, double* o) {
                return run_batch<AroonOscillator, 2>(s, b, f, t, o, 1);
            },
            [](const AroonOscillator& a, const AroonOscillator& b) {
                return same_aroon(a.s, b.s) && a.last.has_value() == b.last.has_value() &&
                       (!a.last || same_bits(*a.last, *b.last));
            }};
}

// Keeps its window as a ring of elements instead of a WindowExtremes, so the states are compared
// element by element in logical order.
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

// Only highs and lows make up the compared state, but the batch takes three columns, so the close
// is judged too and the close rules are tested here.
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

// The multiplier is not part of the name, so a failure message shows the period alone.
Adapter<ChandelierExit> chandelier(std::size_t p, double m) {
    return {"ChandelierExit(" + std::to_string(p) + ")", 2, true, p,
            [p, m] { return ChandelierExit::create(p, m).value(); },
            [](ChandelierExit& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hlc_candle(b, i))); },
            [](ChandelierExit& s, const Bars& b, std::size_t f, std::size_t t, double* o) {
                return run_batch<ChandelierExit, 3>(s, b, f, t, o, 2);
            },
            [](const ChandelierExit& a, const ChandelierExit& b) {
                return same_window(a.window, b.window) && same_atr(a.atr, b.atr);
            },
            true};
}

Adapter<ChandeKrollStop> chande_kroll(std::size_t p, double m, std::size_t q) {
    return {"ChandeKrollStop(" + std::to_string(p) + ", " + std::to_string(q) + ")", 2, true, p,
            [fresh = ChandeKrollStop::create(p, m, q).value()] { return fresh; },
            [](ChandeKrollStop& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hlc_candle(b, i))); },
            [](ChandeKrollStop& s, const Bars& b, std::size_t f, std::size_t t, double* o) {
                return run_batch<ChandeKrollStop, 3>(s, b, f, t, o, 2);
            },
            [](const ChandeKrollStop& a, const ChandeKrollStop& b) {
                // The two rings of stops fill only after the bar window has, hence the lag of q -
                // 1. With p = 10 and q = 9 the window is full at row 9 and the first answer comes
                // at row 17.
                return same_window(a.window, b.window) && same_atr(a.atr, b.atr) &&
                       same_ring(a.high_stops, b.high_stops) && same_ring(a.low_stops, b.low_stops);
            },
            true, q - 1};
}

Adapter<DonchianStop> donchian_stop(std::size_t p) {
    return {"DonchianStop(" + std::to_string(p) + ")", 2, false, p,
            [p] { return DonchianStop::create(p).value(); },
            [](DonchianStop& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hl_candle(b, i))); },
            [](DonchianStop& s, const Bars& b, std::size_t f, std::size_t t, double* o) {
                return run_batch<DonchianStop, 2>(s, b, f, t, o, 2);
            },
            [](const DonchianStop& a, const DonchianStop& b) { return same_window(a.window, b.window); },
            true};
}

Adapter<MurreyMathLines> murrey(std::size_t p) {
    return {"MurreyMathLines(" + std::to_string(p) + ")", 9, false, p,
            [p] { return MurreyMathLines::create(p).value(); },
            [](MurreyMathLines& s, const Bars& b, std::size_t i, double* row) { put(row, s.update(hl_candle(b, i))); },
            [](MurreyMathLines& s, const Bars& b, std::size_t f, std::size_t t, double* o) {
                return run_batch<MurreyMathLines, 2>(s, b, f, t, o, 9);
            },
            [](const MurreyMathLines& a, const MurreyMathLines& b) { return same_window(a.window, b.window); },
            true};
}

// Goes by the length of `want`, so `got` must be at least as long. The index reported counts flat
// values: with a width of 9, value 25 is row 2, column 7. It stops at the first difference, since
// one error tends to spread to the rows after it.
template <class T>
void check_rows(const Adapter<T>& a, const std::string& what, const std::vector<double>& got,
                const std::vector<double>& want) {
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
    // The output starts at row `from`, not at row 0; the object must already have taken the rows
    // before it for the answers to line up with a longer run.
    for (std::size_t i = from; i < to; ++i) a.update(s, b, i, out.data() + (i - from) * a.width);
    return out;
}

// Both objects continue alike: the same state now, and the same answers to
// a window's worth of further bars.
template <class T>
void check_same_course(const Adapter<T>& a, const std::string& what, T& got, T& want) {
    // This comes before the further updates because those change both objects and may push a wrong
    // bar out of the window.
    if (!a.same_state(got, want)) fail(__FILE__, __LINE__, a.name + " " + what + ": the state differs");
    // The extra 40 rows carry both objects past the point where the last bar of the batch has left
    // the window, so a wrong bar or extreme number that the state check misses can still surface
    // in an answer.
    const Bars more = tied_bars(a.window + a.lag + 40, 77);
    check_rows(a, what + ", then updates", by_updates(a, got, more, 0, more.h.size()),
               by_updates(a, want, more, 0, more.h.size()));
}

// Batches over rows [0, n) in the given pieces, after `fed` rows by update,
// against updates over every row.
template <class T>
void check_batches(const Adapter<T>& a, const Bars& b, std::size_t fed, const std::vector<std::size_t>& pieces) {
    const std::string what = "fed " + std::to_string(fed) + ", " + std::to_string(pieces.size()) + " pieces";
    T got = a.make(), want = a.make();
    // Called for the state alone; the answers to the fed rows are dropped here and cut from the
    // expected ones below.
    by_updates(a, got, b, 0, fed);
    std::vector<double> rows = by_updates(a, want, b, 0, b.h.size());
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(fed * a.width));
    // The filler makes a cell that the batch never writes stand out, where a zero or a NaN could
    // pass for an answer.
    std::vector<double> out((b.h.size() - fed) * a.width, -7.0);
    std::size_t at = fed;
    for (std::size_t len : pieces) {
        // Pieces may add up to more than the rows left; they are cut at the end and later ones
        // become empty batches. With 1642 rows, 19 fed and pieces 1, 7, 14, 513, 29, n, the
        // batches end at rows 20, 27, 41, 554, 583 and 1642.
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
    // The exact text expected from the batch, so a row that fails under another rule counts as a
    // failure too.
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
    // A class without a close column would accept this row, and the check would then wait for an
    // error that cannot come.
    if (hz.rule >= 2 && !a.reads_close) return;
    // An infinite high still satisfies the ordering rules, so the finiteness rule is the one that
    // must fire.
    if (hz.rule == 0) b.h[at] = std::numeric_limits<double>::infinity();
    // Beyond the bound by more than a unit in the last place of huge prices.
    if (hz.rule == 1) b.l[at] = b.h[at] + 1.0 + std::fabs(b.h[at]) * 0.01;
    // The relative part is needed because adding 0.5 to 1e308 changes nothing. One per cent is
    // small enough that even 1.7e308 grows only to about 1.717e308, still finite, so the
    // finiteness rule does not fire first.
    if (hz.rule == 2) b.c[at] = b.h[at] + 0.5 + std::fabs(b.h[at]) * 0.01;
    if (hz.rule == 3) b.c[at] = b.l[at] - 0.5 - std::fabs(b.l[at]) * 0.01;
    const std::string what = "bad row " + std::to_string(at) + " (rule " + std::to_string(hz.rule) + ")";
    T got = a.make(), want = a.make();
    by_updates(a, got, b, 0, fed);
    // Stops just before the bad row, which is the state the failed batch must leave. `fed` may not
    // exceed `at`, or the object under test would take the bad row through update.
    by_updates(a, want, b, 0, at);
    std::vector<double> out((b.h.size() - fed) * a.width);
    // The batch is given the rows after the bad one as well, so a block that applied them before
    // noticing the error shows up in the state.
    const Status e = a.batch(got, b, fed, b.h.size(), out.data());
    if (!e || core_error_text(*e) != hz.text)
        fail(__FILE__, __LINE__, a.name + " " + what + ": " + (e ? core_error_text(*e) : "no error"));
    check_same_course(a, what, got, want);
}

// Runs one class through the data kinds, starting states, splits and bad rows. Row numbers are
// worked out from the window and from WindowRun::rows_per_block, so they follow the block edges if
// that size changes.
template <class T>
void check_roads(const Adapter<T>& a) {
    // Long enough for several blocks after the window fills and for the pieces used below: from a
    // fresh state they take 3w + 522 rows before the last one, which therefore still has rows to
    // run.
    const std::size_t w = a.window, n = 3 * w + a.lag + 1600;
    // From fresh, and fed fewer, exactly enough, and more rows than the
    // window holds (and, for a later first answer, than that takes).
    std::vector<std::size_t> feds{0, w > 3 ? w - 3 : 0, w - 1, w, w + 5, 2 * w + 3};
    // With w = 600 a block is 600 rows. WindowRun also ends a block at its own row w - 1, so from
    // a fresh state the blocks start at row 599 and the second one at row 1198, which is first +
    // block - 1.
    const std::size_t block = WindowRun::rows_per_block(w);
    const std::size_t first = w - 1;  // the first row of the blocks
    // A bad row while the window fills, at the block edges and inside a
    // block, and the last row.
    std::vector<std::size_t> bad{2, first, first + 1, first + block - 1, first + block, first + block + 1,
                                 first + block + 200, n - 1};
    if (a.lag) {
        // With w = 10 and a lag of 8 the first answer is at row 17. Feeding 17 rows makes it the
        // first row of the batch; feeding 20 starts the batch after it.
        feds.insert(feds.end(), {w + a.lag - 1, w + a.lag + 2});
        bad.insert(bad.end(), {first + a.lag - 1, first + a.lag, first + a.lag + 1});
    }
    // The last two kinds, huge prices and flat zeros, run only for adapters that set `edges`.
    for (int kind = 0; kind < (a.edges ? 4 : 2); ++kind) {
        const Bars b = kind == 0   ? tied_bars(n, w)
                       : kind == 1 ? brenzo::testing::random_hlc(n, w + 1)
                       : kind == 2 ? huge_bars(n, w)
                                   : zero_bars(n, w);
        // Whole and in pieces of every size class.
        for (std::size_t fed : feds) {
            check_batches(a, b, fed, {n});
            // Short pieces fall under the size from which window_batch uses blocks and longer ones
            // over it, so the state passes back and forth between the two ways within one run.
            check_batches(a, b, fed, {1, 7, w, 513, 2 * w + 1, n});
        }
        for (std::size_t at : bad) {
            if (at >= n) continue;
            for (const Hazard& hz : HAZARDS) {
                // The bars are passed by value, so each rule damages a fresh copy.
                check_bad_row(a, b, 0, at, hz);
                // Starting from w + 3 fed rows moves the blocks, so the same bad row falls at
                // another place inside one. The condition keeps the bad row out of the fed rows.
                if (at > w + 3) check_bad_row(a, b, w + 3, at, hz);
            }
        }
    }
    // Batches shorter than the window, and an empty one.
    const Bars b = tied_bars(w + 2, 5);
    // With w = 14 there are 16 rows and the batches end at rows 0, 1, 14, 16 and 16: an empty one,
    // one that just fills the window, and a last one cut to nothing.
    check_batches(a, b, 0, {0, 1, w > 1 ? w - 1 : 1, 2, 1});
}

// ---- value series ----

// A value-series class under test: update of one value (NaN where it answers
// nothing), a batch, and its state compared.
template <class T>
struct ValueAdapter {
    std::string name;
    std::size_t window;
    std::function<T()> make;
    std::function<bool(const T&, const T&)> same_state;
};

// Values that are not finite go through update like the others and take a place in the output, so
// answers stay aligned with the inputs.
template <class T>
std::vector<double> value_updates(T& s, const std::vector<double>& x, std::size_t from, std::size_t to) {
    std::vector<double> out;
    for (std::size_t i = from; i < to; ++i) out.push_back(brenzo::testing::answer(s.update(x[i])));
    return out;
}

// Values with ties and zeros of either sign, a walk, or values at the ends of
// the doubles' range; then NaN and infinities (skipped) at and about the
// block edges, inside blocks, in a run longer than a block and at the end.
std::vector<double> holed_values(int kind, std::size_t n, std::size_t w, std::uint64_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> small(-3, 3), sign(0, 1), pick(0, 6);
    const double big[] = {-1.7e308, -1e308, -1.0, 0.0, 3.0, 1e308, 1.7e308};
    std::vector<double> x = kind == 1 ? brenzo::testing::walk(n, seed) : std::vector<double>(n);
    for (double& v : x) {
        // The product with 0.0 adds nothing but one more draw: a zero of either sign plus an
        // integer is that integer, and plus 0 it is +0.0. A -0.0 therefore comes from the first
        // branch only.
        if (kind == 0) v = small(g) == 0 && sign(g) ? -0.0 : static_cast<double>(small(g)) * 0.0 + small(g);
        if (kind == 2) v = big[pick(g)];
    }
    const double bad[] = {brenzo::testing::QNAN, brenzo::testing::INF, -brenzo::testing::INF};
    const std::size_t block = WindowRun::rows_per_block(w);
    std::size_t k = 0;
    // With w = 14 and 13 values fed, the second block of a batch starts at value 269, which is w +
    // block - 1; its neighbours are hit as well. The pair at 2 * block + 7 is a short run inside a
    // block.
    for (std::size_t at : {std::size_t{1}, w - 1, w + block - 2, w + block - 1, w + block, 2 * block + 7,
                           2 * block + 8, 3 * block + 100, n - 1})
        if (at < n) x[at] = bad[k++ % 3];
    // The run is block + 10 values long and starts at a multiple of the block, so a whole batch
    // from a fresh state meets one block without a finite value, which must answer nothing and
    // leave the window alone.
    for (std::size_t at = 4 * block; at < 5 * block + 10 && at < n; ++at) x[at] = bad[at % 3];
    return x;
}

void same_values(const std::string& what, const std::vector<double>& got, const std::vector<double>& want) {
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!same_value(got[i], want[i])) {
            fail(__FILE__, __LINE__, what + ": value " + std::to_string(i) + " is " + std::to_string(got[i]) +
                                         ", not " + std::to_string(want[i]));
            return;
        }
}

// The counterpart of check_batches for one column. There is no error to look at, because values
// that are not finite are skipped and do not end the batch.
template <class T>
void check_value_batches(const ValueAdapter<T>& a, const std::vector<double>& x, std::size_t fed,
                         const std::vector<std::size_t>& pieces, const std::string& data) {
    const std::string what = data + ", fed " + std::to_string(fed) + ", " + std::to_string(pieces.size()) + " pieces";
    T got = a.make(), want = a.make();
    value_updates(got, x, 0, fed);
    // Both objects take the fed values by update, so the expected answers start at `fed` and need
    // no cutting.
    value_updates(want, x, 0, fed);
    const std::vector<double> rows = value_updates(want, x, fed, x.size());
    std::vector<double> out(x.size() - fed, -7.0);
    std::size_t at = fed;
    for (std::size_t len : pieces) {
        const std::size_t to = at + len < x.size() ? at + len : x.size();
        got.batch(x.data() + at, to - at, out.data() + (at - fed), to - at);
        at = to;
    }
    same_values(a.name + " " + what, out, rows);
    if (!a.same_state(got, want)) fail(__FILE__, __LINE__, a.name + " " + what + ": the state differs");
    // Short as it is, this series has holes too, at positions 1, w - 1 and the end, so skipping is
    // also checked on the state that the batch left.
    const std::vector<double> more = holed_values(0, a.window + 40, a.window, 77);
    same_values(a.name + " " + what + ", then updates", value_updates(got, more, 0, more.size()),
                value_updates(want, more, 0, more.size()));
}

template <class T>
void check_value_roads(const ValueAdapter<T>& a) {
    // Six blocks leave finite values after the long run of holes. With w = 14 there are 1578
    // values and the run covers 1024 to 1289, so the window has to carry on correctly past it.
    const std::size_t w = a.window, block = WindowRun::rows_per_block(w), n = 3 * w + 6 * block;
    for (int kind = 0; kind < 3; ++kind) {
        const std::vector<double> x = holed_values(kind, n, w, w + static_cast<std::size_t>(kind));
        const std::string data = "data " + std::to_string(kind);
        for (std::size_t fed : {std::size_t{0}, w > 3 ? w - 3 : 0, w - 1, w, w + 5, 2 * w + 3}) {
            check_value_batches(a, x, fed, {n}, data);
            check_value_batches(a, x, fed, {1, 7, w, 513, 2 * w + 1, n}, data);
        }
    }
    // Batches of nothing finite, after a full window and while it fills,
    // short ones, and an empty one.
    const std::vector<double> x = holed_values(1, 3 * w + 3 * block, w, 3);
    std::vector<double> holes = x;
    for (std::size_t i = w + 2; i < w + 2 + 2 * block + 5; ++i) holes[i] = brenzo::testing::QNAN;
    // The series already has holes at 1 and w - 1, so for w above 2 the first w + 2 values hold
    // exactly w finite ones. The second batch is then nothing but holes on a window that has just
    // filled.
    check_value_batches(a, holes, 0, {w + 2, 2 * block + 5, holes.size()}, "holes");
    // Here the second batch starts with the window about half full, completes it and runs to the
    // end of the holes. With w = 14 the batches end at 7, at 533 and at the end of the series.
    check_value_batches(a, holes, 0, {w / 2, w + 2 + 2 * block + 5 - w / 2, holes.size()}, "holes");
    // value_window_batch takes fewer than 8 values one by one, so the piece of 9 lies just above
    // that limit, after several below it.
    check_value_batches(a, x, 0, {0, 1, w > 1 ? w - 1 : 1, 2, 1, 9, x.size()}, "short");
}

ValueAdapter<Midpoint> midpoint_series(std::size_t p) {
    return {"MIDPOINT(" + std::to_string(p) + ")", p, [p] { return Midpoint::create(p).value(); },
            [](const Midpoint& a, const Midpoint& b) { return same_ring(a.ring, b.ring); }};
}

// The last answer is stored beside the ring. Skipped values must not clear it, so a batch that
// ends in holes has to leave the answer of its last finite value.
ValueAdapter<RollingMinMax> min_max_series(std::size_t p) {
    return {"ROLLINGMINMAX(" + std::to_string(p) + ")", p, [p] { return RollingMinMax::create(p).value(); },
            [](const RollingMinMax& a, const RollingMinMax& b) {
                return same_ring(a.ring, b.ring) && a.last.has_value() == b.last.has_value() &&
                       (!a.last || same_bits(*a.last, *b.last));
            }};
}

}  // namespace

TEST(window_batches_williams_r) {
    // Up to a window of 256 a block has 256 rows, beyond that as many as the window, so periods on
    // both sides of that size are needed here and in the tests below.
    for (std::size_t p : {1u, 2u, 3u, 14u, 33u, 600u, 1300u}) check_roads(williams(p));
}

TEST(window_batches_stochastic) {
    // The pair 9 and 40 makes the mean longer than the window, so it is still filling well after
    // the window is full.
    for (auto [k, d] : {std::pair{1u, 1u}, {2u, 5u}, {14u, 3u}, {9u, 40u}, {700u, 3u}}) check_roads(stochastic(k, d));
}

TEST(window_batches_aroon) {
    // The window is p + 1 bars, so 511 and 512 give windows of 512 and 513.
    for (std::size_t p : {1u, 2u, 14u, 40u, 511u, 512u, 900u}) {
        check_roads(aroon(p));
        check_roads(aroon_oscillator(p));
    }
}

TEST(window_batches_donchian) {
    for (std::size_t p : {1u, 2u, 20u, 64u, 513u, 1100u}) check_roads(donchian(p));
}

TEST(window_batches_midprice) {
    for (std::size_t p : {1u, 2u, 14u, 300u}) check_roads(midprice(p));
}

TEST(window_batches_chandelier_exit) {
    for (std::size_t p : {1u, 2u, 22u, 300u, 700u}) check_roads(chandelier(p, p == 2 ? 0.5 : 3.0));
}

TEST(window_batches_chande_kroll_stop) {
    // With 14 and 300 the first answer comes 299 rows after the window fills, which is more than a
    // block of 256, so at least one whole block passes without an answer.
    for (auto [p, q] : {std::pair{1u, 1u}, {1u, 9u}, {10u, 9u}, {3u, 1u}, {14u, 300u}, {600u, 20u}})
        check_roads(chande_kroll(p, 1.5, q));
}

TEST(window_batches_donchian_stop) {
    for (std::size_t p : {1u, 2u, 10u, 513u, 1100u}) check_roads(donchian_stop(p));
}

TEST(window_batches_murrey_math_lines) {
    for (std::size_t p : {1u, 2u, 64u, 520u}) check_roads(murrey(p));
}

TEST(window_batches_midpoint) {
    for (std::size_t p : {1u, 2u, 14u, 300u, 600u}) check_value_roads(midpoint_series(p));
}

TEST(window_batches_rollingminmax) {
    for (std::size_t p : {2u, 3u, 20u, 513u}) check_value_roads(min_max_series(p));
}
