// Count imbalance of the last `window` trades: |buys - sells| / window, in
// [0, 1]; sizes and prices do not enter.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/inputs/trade.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// A running count of the buy flags in the window spares a rescan on each trade; being an integer,
// it gathers no rounding error.
struct Pin : TradeInput<Pin> {
    Ring<bool> buy_flags;
    std::uint64_t buy_count = 0;
    std::optional<double> last;

    static Result<Pin> create(std::size_t window) {
        if (Status e = check_period(window)) return *e;
        Pin s;
        s.buy_flags = Ring<bool>(window);
        return s;
    }
    std::optional<double> step(const Trade& t) {
        // The pop runs only on a full ring and drops the oldest flag either way; the count falls
        // only if that flag was a buy.
        if (buy_flags.full() && buy_flags.pop_front()) --buy_count;
        buy_flags.push_back(t.is_buy);
        buy_count += t.is_buy;
        if (!buy_flags.full()) return std::nullopt;
        const double n = static_cast<double>(buy_count);
        const double w = static_cast<double>(buy_flags.capacity());
        // Sells are w - n, so buys minus sells is (n - w) + n: 3 buys in a window of 4 give |-1 +
        // 3| / 4 = 0.5.
        last = std::fabs((n - w) + n) / w;
        return last;
    }
    void reset() {
        buy_flags.clear();
        buy_count = 0;
        last.reset();
    }
    bool is_ready() const { return last.has_value(); }
    std::size_t warmup_period() const { return buy_flags.capacity(); }
};

}  // namespace brenzo::core
