// Ichimoku: tenkan, kijun, the two leading spans and the lagging line. The
// spans and the lagging close are reported displacement - 1 bars late.
#pragma once
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// The three midpoints share one pair of rings holding senkou_b bars and are rescanned from it on
// each update, while the spans and the close each pass through a delay ring of displacement slots.
struct Ichimoku {
    using Lines = std::array<std::optional<double>, 5>;

    Ring<double> highs;
    Ring<double> lows;
    Ring<double> span_a;
    Ring<double> span_b;
    Ring<double> closes;
    std::size_t tenkan = 9;
    std::size_t kijun = 26;
    std::size_t senkou_b = 52;
    std::size_t displacement = 26;
    bool started = false;

    static Result<Ichimoku> create(std::size_t t, std::size_t k, std::size_t b, std::size_t d) {
        if (Status e = check_periods(t, k, b, d)) return *e;
        // The strict order also makes b the longest window, so rings of b bars serve all three
        // scans.
        if (t >= k || k >= b)
            return CoreError::invalid_period("Ichimoku periods must satisfy tenkan < kijun < senkou_b");
        if (Status e = check_window_limits(b, d)) return *e;
        Ichimoku s;
        s.highs = Ring<double>(b);
        s.lows = Ring<double>(b);
        s.span_a = Ring<double>(d);
        s.span_b = Ring<double>(d);
        s.closes = Ring<double>(d);
        s.tenkan = t;
        s.kijun = k;
        s.senkou_b = b;
        s.displacement = d;
        return s;
    }

    // Midpoint of the highest high and lowest low of the newest w bars.
    std::optional<double> window_mid(std::size_t w) const {
        const std::size_t len = highs.size();
        if (len < w) return std::nullopt;
        double hh = -std::numeric_limits<double>::infinity();
        double ll = std::numeric_limits<double>::infinity();
        // Index 0 is the oldest bar: with 52 held and w = 9 the scan covers 43 to 51.
        for (std::size_t i = len - w; i < len; ++i) {
            hh = max_of(hh, highs[i]);
            ll = min_of(ll, lows[i]);
        }
        return midpoint(ll, hh);
    }

    // Pushes v and answers the value pushed capacity - 1 calls earlier: with 26 slots that is 25
    // calls ago, with one slot v itself. There is no answer until the ring fills.
    static std::optional<double> delayed(Ring<double>& r, double v) {
        if (r.full()) r.pop_front();
        r.push_back(v);
        if (!r.full()) return std::nullopt;
        const double old = r.front();
        // Only a NaN differs from itself, so a NaN stored for a span not yet formed comes out as
        // no value.
        if (old != old) return std::nullopt;
        return old;
    }

    [[gnu::always_inline]] Lines update(const Candle& c) {
        if (highs.full()) {
            highs.pop_front();
            lows.pop_front();
        }
        highs.push_back(c.high);
        lows.push_back(c.low);
        const auto t = window_mid(tenkan);
        const auto k = window_mid(kijun);
        const auto b = window_mid(senkou_b);
        // A placeholder goes in while a midpoint is missing, so the delay rings advance once per
        // bar. With the defaults the first real span A enters on bar 26 and leaves on bar 51.
        const double a_now = (t && k) ? midpoint(*t, *k) : NO_VALUE;
        const auto a = delayed(span_a, a_now);
        const auto sb = delayed(span_b, b ? *b : NO_VALUE);
        if (closes.full()) closes.pop_front();
        closes.push_back(c.close);
        const std::optional<double> chikou = closes.full() ? std::optional<double>(closes.front()) : std::nullopt;
        started = true;
        return Lines{t, k, a, sb, chikou};
    }
    void reset() {
        highs.clear();
        lows.clear();
        span_a.clear();
        span_b.clear();
        closes.clear();
        started = false;
    }
    // True after the first bar, though lines may still be empty; a line shows its own warm-up by
    // holding no value.
    bool is_ready() const { return started; }
    std::size_t warmup_period() const { return 1; }
    std::array<std::size_t, 4> periods() const { return {tenkan, kijun, senkou_b, displacement}; }
};

}  // namespace brenzo::core
