// Three lines (upper, middle, lower) drawn from each input by a few windows
// and one factor, the factor checked before the periods in order. `Lines`
// holds the windows and draws the lines from an `Input` and the factor.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/indicators/volatility/atr.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

template <class Lines, std::size_t Periods>
struct Envelope {
    Lines lines;
    double factor = 0.0;

    static Result<Envelope> create(std::size_t period, double factor)
        requires(Periods == 1)
    {
        if (Status e = check_multiplier(factor)) return *e;
        if (Status e = check_period(period)) return *e;
        return Envelope{Lines(period), factor};
    }
    static Result<Envelope> create(std::size_t first, std::size_t second, double factor)
        requires(Periods == 2)
    {
        if (Status e = check_multiplier(factor)) return *e;
        if (Status e = check_period(first)) return *e;
        if (Status e = check_period(second)) return *e;
        return Envelope{Lines(first, second), factor};
    }
    std::optional<std::array<double, 3>> update(const typename Lines::Input& x) { return lines.draw(x, factor); }
    // The lines' whole-column routine, where they have one.
    void batch(const double* in, std::size_t n, double* out, std::size_t out_len)
        requires requires(Lines& l) { l.batch(in, n, out, out_len, factor); }
    {
        lines.batch(in, n, out, out_len, factor);
    }
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len)
        requires requires(Lines& l) { l.batch(cols, out, out_len, factor); }
    {
        return lines.batch(cols, out, out_len, factor);
    }
    void reset() { lines.reset(); }
    bool is_ready() const { return lines.is_ready(); }
    std::size_t warmup_period() const { return lines.warmup_period(); }
};

// The average true range times the factor above and below a centre, once
// both are known.
inline std::optional<std::array<double, 3>> atr_lines(std::optional<double> mid, std::optional<double> range,
                                                      double multiplier) {
    if (!range || !mid) return std::nullopt;
    const double d = *range * multiplier;
    return std::array<double, 3>{*mid + d, *mid, *mid - d};
}

// The ATR lines around an average of the close (`Centre`), both windows
// stepped on every bar.
template <class Centre>
struct AtrAroundAverage {
    using Input = Candle;
    Centre centre;
    AtrState atr;

    AtrAroundAverage() = default;
    AtrAroundAverage(std::size_t centre_period, std::size_t atr_period) : centre(centre_period), atr(atr_period) {}

    std::optional<std::array<double, 3>> draw(const Candle& c, double multiplier) {
        // An exponential centre keeps a constant close exactly (its batch is
        // this step, so no column road has to carry the rule).
        std::optional<double> mid;
        if constexpr (requires { centre.level_step(c.close); }) mid = centre.level_step(c.close);
        else mid = centre.step(c.close);
        const std::optional<double> range = atr_step(atr, c.high, c.low, c.close);
        return atr_lines(mid, range, multiplier);
    }
    void reset() {
        centre.reset();
        atr.reset();
    }
    bool is_ready() const {
        if constexpr (requires { centre.ready(); }) return centre.ready() && atr.seeded;
        else return centre.seeded && atr.seeded;
    }
    std::size_t warmup_period() const { return centre.period > atr.period ? centre.period : atr.period; }
};

}  // namespace brenzo::core
