// TD D-wave: swing pivots confirmed in a window of 2 * strength + 1 bars,
// alternating highs and lows numbered in the cycle 1 to 8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct TdDWave {
    enum class Swing : std::uint8_t { Low = 0, High = 1, None = 2 };

    std::optional<double> output;
    Ring<Candle> window;
    std::size_t strength = 2;
    double swing_price = 0.0;  // extended while the last swing extends
    std::uint64_t wave = 0;
    Swing swing = Swing::None;

    static Result<TdDWave> create(std::size_t strength) {
        if (Status e = check_period(strength)) return *e;
        TdDWave s;
        s.window = Ring<Candle>(2 * strength + 1);
        s.strength = strength;
        return s;
    }
    std::optional<double> update(const Candle& c) {
        if (window.full()) window.pop_front();
        window.push_back(c);
        if (!window.full()) return output;
        const Candle& centre = window[strength];
        bool top = true, bottom = true;
        for (std::size_t i = 0; i < window.size(); ++i) {
            if (i == strength) continue;
            top = top && window[i].high < centre.high;
            bottom = bottom && window[i].low > centre.low;
        }
        if (top && !bottom) turn(Swing::High, centre.high);
        else if (bottom && !top) turn(Swing::Low, centre.low);
        return output;
    }
    void reset() {
        output.reset();
        window.clear();
        swing_price = 0.0;
        wave = 0;
        swing = Swing::None;
    }
    bool is_ready() const { return output.has_value(); }
    std::size_t warmup_period() const { return window.capacity(); }

private:
    // A confirmed pivot: extends a swing of its own kind, else starts the next wave.
    void turn(Swing kind, double price) {
        if (swing == kind) {
            if (kind == Swing::High ? price > swing_price : price < swing_price) swing_price = price;
            return;
        }
        wave = wave % 8 + 1;
        swing = kind;
        swing_price = price;
        output = static_cast<double>(wave);
    }
};

}  // namespace brenzo::core
