// Pieces shared by the trailing stops: the constructor rule and the common
// state of the ATR-driven stops, the bar before for the two-bar measures, and
// a held side with its stop that ratchets in the trade's favour and flips on
// a strict crossing.
#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <tuple>

#include "core/blocks/decimal_ties.hpp"
#include "core/indicators/volatility/atr.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

// The ATR-driven stops check every float factor before their window, so a bad
// factor is reported even with a zero window.
inline Status check_atr_stop(std::initializer_list<double> factors, std::size_t atr_period) {
    for (double f : factors)
        if (Status e = check_multiplier(f)) return e;
    return check_period(atr_period);
}

// What every stop at a distance of `multiplier` average true ranges holds.
struct AtrStopBase {
    AtrState atr;
    std::size_t atr_period = 14;
    double multiplier = 2.0;

    // The rounding bound of a close against a stop placed `loss`
    // (`multiplier` average true ranges) from a close, m the larger magnitude
    // of the prices compared: the prices' own (a unit of 2^-53 each), the
    // true ranges' (differences of prices, 2 units of the prices each, times
    // the multiplier) and the Wilder average's, whose roundings fade by
    // (n - 1) / n a bar (at most 2n + 4 units of the average); doubled.
    // Relative to the prices and the average, so scale-free; not to the
    // prices alone, as two lines that approach each other while the average
    // settles stay apart in the exact data. A close beyond the stop by no
    // more is on it.
    double tie(double m, double loss) const { return tie_per_price * m + tie_per_loss * loss; }
    double tie_per_price = 0.0;
    double tie_per_loss = 0.0;

    static Result<AtrStopBase> make(std::size_t atr_period, double multiplier) {
        if (Status e = check_atr_stop({multiplier}, atr_period)) return *e;
        AtrStopBase b{AtrState(atr_period), atr_period, multiplier};
        b.tie_per_price = 2.0 * ROUNDOFF * (4.0 + 2.0 * multiplier);
        b.tie_per_loss = 2.0 * ROUNDOFF * (2.0 * static_cast<double>(atr_period) + 4.0);
        return b;
    }
    // Steps the average; the distance of this bar, or nothing while seeding.
    std::optional<double> atr_distance(const Candle& c) {
        const std::optional<double> a = atr.step(c.high, c.low, c.close);
        if (!a) return std::nullopt;
        return *a * multiplier;
    }
    // The stop of a line that starts its distance below the first close and
    // is then placed by next(close, distance, last stop); `last` takes it,
    // and kept(close) sees the close of every bar that has one. Nothing while
    // the average seeds.
    struct NothingKept {
        void operator()(double) const {}
    };
    template <class Next, class Kept = NothingKept>
    std::optional<double> trail_close(const Candle& c, std::optional<double>& last, Next&& next,
                                      Kept&& kept = NothingKept{}) {
        const std::optional<double> d = atr_distance(c);
        if (!d) return std::nullopt;
        const double x = c.close;
        const double stop = last ? next(x, *d, *last) : x - *d;
        kept(x);
        last = stop;
        return stop;
    }
    std::size_t warmup_period() const { return atr_period; }
    std::tuple<std::size_t, double> params() const { return {atr_period, multiplier}; }
};

// Builds a stop on its ATR base; the rest of the stop starts fresh.
template <class Stop>
Result<Stop> make_atr_stop(std::size_t atr_period, double multiplier) {
    Result<AtrStopBase> b = AtrStopBase::make(atr_period, multiplier);
    if (!b) return b.error();
    Stop s;
    static_cast<AtrStopBase&>(s) = std::move(b).value();
    return s;
}

// An anchor that is absent until the first answer and a side flag that
// starts true (VoltyStop: long; YoyoExit: in the trade).
struct AtrAnchorState : AtrStopBase {
    std::optional<double> anchor;
    bool side = true;

    void reset() {
        atr.reset();
        anchor.reset();
        side = true;
    }
    bool is_ready() const { return anchor.has_value(); }
};

// The high and low of the bar before, for the two-bar measures.
struct PreviousBar {
    double high = 0.0;
    double low = 0.0;
    bool present = false;

    // Remembers this bar; answers whether there was one before it (then
    // `before` holds its high and low).
    bool exchange(double h, double l, PreviousBar& before) {
        before = *this;
        *this = PreviousBar{h, l, true};
        return before.present;
    }
    void reset() { present = false; }
};

// A side (0.0 before the first value, then +1.0 long or -1.0 short) and its
// stop. The trail steps ratchet the stop towards the candidate (a NaN
// candidate keeps the stop), then a close strictly beyond the stop flips the
// side and places the stop at `flip_to`; they answer whether it flipped. A
// close beyond the stop by no more than `tie` times the close's magnitude
// (the rounding bound of the sums the owner builds its stop from; the
// close's, as it matters only where the stop is that near it) is a close on
// the stop, as where the two are equal as decimals.
struct HeldSide {
    double direction = 0.0;
    double stop = 0.0;
    double tie = 0.0;  // set by the owner; kept by reset

    bool started() const { return direction != 0.0; }
    void start(double dir, double at) {
        direction = dir;
        stop = at;
    }
    // The bound is at least 0 (or NaN, which flips nothing), so only a close
    // beyond the stop asks for it.
    bool trail_long(double candidate, double close, double flip_to) {
        stop = max_of(stop, candidate);
        const double by = stop - close;
        if (by > 0.0 && by > std::fabs(close) * tie) [[unlikely]] {
            start(-1.0, flip_to);
            return true;
        }
        return false;
    }
    bool trail_short(double candidate, double close, double flip_to) {
        stop = min_of(stop, candidate);
        const double by = close - stop;
        if (by > 0.0 && by > std::fabs(close) * tie) [[unlikely]] {
            start(1.0, flip_to);
            return true;
        }
        return false;
    }
    std::array<double, 2> answer() const { return {stop, direction}; }
    void reset() {
        direction = 0.0;
        stop = 0.0;
    }
};

}  // namespace brenzo::core
