// Highest high and lowest low of a sliding window of bars.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/assert.hpp"

namespace brenzo::core {

// Highest high and lowest low of the last `period` bars. The current extreme
// is kept with its bar and the window is rescanned only when that bar leaves
// it, so the answers are those of a full scan at a fraction of the cost.
struct WindowExtremes {
    std::unique_ptr<double[]> highs;
    std::unique_ptr<double[]> lows;
    std::size_t period = 1;
    std::size_t head = 0;  // slot of the next bar
    std::uint64_t bars = 0;
    double hh = 0.0, ll = 0.0;
    std::uint64_t hh_bar = 0, ll_bar = 0;

    WindowExtremes() = default;
    explicit WindowExtremes(std::size_t n) : highs(new double[n]), lows(new double[n]), period(n) {}
    WindowExtremes(const WindowExtremes& o) : WindowExtremes(o.period) {
        for (std::size_t i = 0; i < period; ++i) {
            highs[i] = o.highs[i];
            lows[i] = o.lows[i];
        }
        head = o.head;
        bars = o.bars;
        hh = o.hh;
        ll = o.ll;
        hh_bar = o.hh_bar;
        ll_bar = o.ll_bar;
    }
    WindowExtremes(WindowExtremes&&) noexcept = default;
    WindowExtremes& operator=(WindowExtremes&&) noexcept = default;

    [[gnu::always_inline]] void push(double high, double low) {
        const std::uint64_t i = bars++;
        highs[head] = high;
        lows[head] = low;
        if (++head == period) head = 0;
        const std::uint64_t lo = i + 1 >= period ? i + 1 - period : 0;
        if (i == 0 || high >= hh) {
            hh = high;
            hh_bar = i;
        } else if (hh_bar < lo) {
            const Extreme e = rescan<true>(highs.get(), period, head, i);
            hh = e.value;
            hh_bar = e.bar;
        }
        if (i == 0 || low <= ll) {
            ll = low;
            ll_bar = i;
        } else if (ll_bar < lo) {
            const Extreme e = rescan<false>(lows.get(), period, head, i);
            ll = e.value;
            ll_bar = e.bar;
        }
    }
    struct Extreme {
        double value;
        std::uint64_t bar;
    };
    // A full window, oldest first from slot `head`; with >= (<=) the newest
    // bar wins a tie.
    template <bool High>
    [[gnu::noinline]] static Extreme rescan(const double* v, std::size_t period, std::size_t head,
                                            std::uint64_t newest) {
        std::size_t slot = head;
        std::uint64_t bar = newest + 1 - period;
        Extreme e{v[slot], bar};
        for (std::size_t k = 1; k < period; ++k) {
            if (++slot == period) slot = 0;
            ++bar;
            if (High ? v[slot] >= e.value : v[slot] <= e.value) e = {v[slot], bar};
        }
        return e;
    }
    bool full() const { return bars >= period; }
    double highest() const { return hh; }
    double lowest() const { return ll; }
    void reset() {
        head = 0;
        bars = 0;
    }
};

}  // namespace brenzo::core
