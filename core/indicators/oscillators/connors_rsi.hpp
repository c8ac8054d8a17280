// Connors RSI: the mean of the price RSI, the RSI of the up/down streak length
// and the percent rank of the latest one-bar return.
#pragma once
#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/blocks/period_checks.hpp"
#include "core/indicators/oscillators/rsi.hpp"
#include "core/ring.hpp"
#include "core/traits.hpp"

namespace brenzo::core {

// Each finite price feeds the price RSI, then the signed streak and its RSI, then the ring of
// returns. An answer needs all three parts, and last keeps the newest one given.
struct ConnorsRsi {
    RsiState price_rsi;
    RsiState streak_rsi;
    std::optional<double> prev;
    std::optional<double> last;
    Ring<double> returns;
    std::size_t period_rsi = 3, period_streak = 2, period_rank = 100;
    double streak = 0.0;

    // period_rank has no upper limit: storage that cannot be had throws
    // std::bad_alloc.
    static Result<ConnorsRsi> create(std::size_t pr, std::size_t ps, std::size_t pk) {
        if (Status e = check_periods(pr, ps, pk)) return *e;
        auto a = rsi_new(pr);
        if (!a) return a.error();
        auto b = rsi_new(ps);
        if (!b) return b.error();
        if (Status e = check_window_limits(pk)) return *e;
        ConnorsRsi c;
        c.returns = Ring<double>(pk);
        c.price_rsi = std::move(a).value();
        c.streak_rsi = std::move(b).value();
        c.period_rsi = pr;
        c.period_streak = ps;
        c.period_rank = pk;
        return c;
    }
    std::optional<double> update(double x) {
        // Returning before any state changes means the next finite price is compared with the last
        // finite one.
        if (!is_finite(x)) return std::nullopt;
        const std::optional<double> r1 = rsi_step(price_rsi, x);
        if (!prev) {
            prev = x;
            return std::nullopt;
        }
        const double p = *prev;
        // The clamp drops a run in the other direction, so a reversal starts at 1 or -1: prices
        // 10, 11, 12, 11, 11 give streaks 1, 2, -1, 0.
        if (x > p) streak = std::max(streak, 0.0) + 1.0;
        else if (x < p) streak = std::min(streak, 0.0) - 1.0;
        else streak = 0.0;
        const std::optional<double> r2 = rsi_step(streak_rsi, streak);
        // A previous price of zero has no return, so the ring is left as it was.
        if (p != 0.0) {
            if (returns.full()) returns.pop_front();
            returns.push_back((x - p) / p);
        }
        prev = x;
        if (!returns.full()) return std::nullopt;
        const double newest = returns.back();
        std::size_t below = 0;
        // The newest return never counts below itself, nor do its ties: of 0.01, 0.03, 0.02, 0.02
        // one is below, a rank of 25, and the rank stays under 100.
        for (std::size_t i = 0; i < returns.size(); ++i) below += returns[i] < newest;
        const double rank = (static_cast<double>(below) * 100.0) / static_cast<double>(period_rank);
        if (!r1 || !r2) return std::nullopt;
        last = ((*r1 + *r2) + rank) / 3.0;
        return last;
    }
    void reset() {
        price_rsi.reset();
        streak_rsi.reset();
        prev.reset();
        last.reset();
        returns.clear();
        streak = 0.0;
    }
    bool is_ready() const { return last.has_value(); }
    // The parts warm up side by side, so the slowest decides: periods 3, 2 and 100 give max(4, 4,
    // 101) = 101. The streak RSI starts at the second price, hence its + 2.
    std::size_t warmup_period() const {
        // period_rank + 1 cannot wrap: a ring of SIZE_MAX entries is never allocated.
        return std::max({period_rsi + 1, period_streak + 2, period_rank + 1});
    }
};

}  // namespace brenzo::core
