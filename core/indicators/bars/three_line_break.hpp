// The three-line break direction of a candle stream: the closes that formed
// lines are kept (at most `lines`), a line continues the direction when a
// close goes beyond the newest of them and turns it when a close breaks their
// extreme. Answers the direction (+1.0 / -1.0) once a line has formed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct ThreeLineBreak {
    Ring<double> closes;  // the first close, then the close of every line
    std::int8_t direction = 0;
    std::optional<double> last;

    static Result<ThreeLineBreak> create(std::size_t lines) {
        if (Status e = check_period(lines)) return *e;
        ThreeLineBreak t;
        t.closes = Ring<double>(lines);
        return t;
    }

    std::optional<double> update(const Candle& candle) {
        const double x = candle.close;
        if (closes.empty()) {
            closes.push_back(x);
            return std::nullopt;
        }
        std::int8_t line = 0;
        if (direction < 0) {
            if (x < closes.back()) line = -1;
            else if (x > highest()) line = 1;
        } else {
            if (x > closes.back()) line = 1;
            else if (x < lowest()) line = -1;
        }
        if (line != 0) {
            direction = line;
            if (closes.full()) closes.pop_front();
            closes.push_back(x);
        }
        if (direction == 0) return std::nullopt;
        last = static_cast<double>(direction);
        return last;
    }

    void reset() {
        closes.clear();
        direction = 0;
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return 2; }

private:
    double lowest() const {
        double lo = closes[0];
        for (std::size_t i = 1; i < closes.size(); ++i) lo = closes[i] < lo ? closes[i] : lo;
        return lo;
    }
    double highest() const {
        double hi = closes[0];
        for (std::size_t i = 1; i < closes.size(); ++i) hi = closes[i] > hi ? closes[i] : hi;
        return hi;
    }
};

}  // namespace brenzo::core
