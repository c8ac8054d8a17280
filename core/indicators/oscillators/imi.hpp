// Intraday momentum index: the share of up-body moves (close above open) in
// the bodies of the last `period` bars. Plain running sums.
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

    static Result<Imi> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        return Imi{Ring<BodyMove>(period), period};
    }
    std::optional<double> step(double open, double close) {
        if (moves.full()) {
            const BodyMove o = moves.pop_front();
            up_sum = up_sum - o.up;
            down_sum = down_sum - o.down;
        }
        const double diff = close - open;
        const double up = diff > 0.0 ? diff : 0.0;
        const double down = diff < 0.0 ? -diff : 0.0;
        moves.push_back({up, down});
        up_sum = up_sum + up;
        down_sum = down_sum + down;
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
    }
    bool is_ready() const { return moves.full(); }
    std::size_t warmup_period() const { return period; }
};

}  // namespace brenzo::core
