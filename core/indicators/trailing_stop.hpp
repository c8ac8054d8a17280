// Pieces shared by the trailing stops: the constructor rule of the ATR-driven
// stops, the state VoltyStop and YoyoExit share, and a held side with its
// stop that ratchets in the trade's favour and flips on a strict crossing.
#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <tuple>

#include "core/indicators/atr.hpp"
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

// An average true range, an anchor that is absent until the first answer and a
// side flag that starts true (VoltyStop: long; YoyoExit: in the trade).
struct AtrAnchorState {
    AtrState atr;
    std::optional<double> anchor;
    std::size_t atr_period = 14;
    double multiplier = 2.0;
    bool side = true;

    static Result<AtrAnchorState> make(std::size_t atr_period, double multiplier) {
        if (Status e = check_atr_stop({multiplier}, atr_period)) return *e;
        AtrAnchorState s;
        s.atr = AtrState(atr_period);
        s.atr_period = atr_period;
        s.multiplier = multiplier;
        return s;
    }
    void reset() {
        atr.reset();
        anchor.reset();
        side = true;
    }
    bool is_ready() const { return anchor.has_value(); }
    std::size_t warmup_period() const { return atr_period; }
    std::tuple<std::size_t, double> params() const { return {atr_period, multiplier}; }
};

// A side (0.0 before the first value, then +1.0 long or -1.0 short) and its
// stop. The trail steps ratchet the stop towards the candidate (a NaN
// candidate keeps the stop), then a close strictly beyond the stop flips the
// side and places the stop at `flip_to`; they answer whether it flipped.
struct HeldSide {
    double direction = 0.0;
    double stop = 0.0;

    bool started() const { return direction != 0.0; }
    void start(double dir, double at) {
        direction = dir;
        stop = at;
    }
    bool trail_long(double candidate, double close, double flip_to) {
        stop = max_of(stop, candidate);
        if (stop > close) {
            start(-1.0, flip_to);
            return true;
        }
        return false;
    }
    bool trail_short(double candidate, double close, double flip_to) {
        stop = min_of(stop, candidate);
        if (close > stop) {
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
