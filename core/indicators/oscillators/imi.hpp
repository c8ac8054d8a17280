// Intraday momentum index: the share of up-body moves (close above open) in
// the bodies of the last `period` bars. Plain running sums, but a window
// without up moves (or without down moves) sums them to exactly zero: the
// window counts its nonzero moves.
#pragma once
#include <cstddef>
#include <optional>

#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct BodyMove {
    double up;
    double down;
};

struct Imi {
    Ring<BodyMove> moves;
    std::size_t period = 14;
    double up_sum = 0.0;
    double down_sum = 0.0;
    std::size_t ups_held = 0;    // nonzero up moves in the window
    std::size_t downs_held = 0;  // nonzero down moves in the window

    static Result<Imi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Imi{Ring<BodyMove>(period), period};
    }
    std::optional<double> step(double open, double close) {
        if (moves.full()) {
            const BodyMove o = moves.pop_front();
            up_sum = up_sum - o.up;
            down_sum = down_sum - o.down;
            ups_held -= o.up != 0.0;
            downs_held -= o.down != 0.0;
        }
        const double diff = close - open;
        const double up = diff > 0.0 ? diff : 0.0;
        const double down = diff < 0.0 ? -diff : 0.0;
        moves.push_back({up, down});
        up_sum = up_sum + up;
        down_sum = down_sum + down;
        ups_held += up != 0.0;
        downs_held += down != 0.0;
        if (ups_held == 0) up_sum = 0.0;
        if (downs_held == 0) down_sum = 0.0;
        if (!moves.full()) return std::nullopt;
        const double total = down_sum + up_sum;
        if (total == 0.0) return 50.0;
        return (up_sum * 100.0) / total;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return step(c.open, c.close); }
    void reset() {
        moves.clear();
        up_sum = 0.0;
        down_sum = 0.0;
        ups_held = 0;
        downs_held = 0;
    }
    bool is_ready() const { return moves.full(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core
