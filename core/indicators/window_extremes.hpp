// Window extremes: a full scan of a ring of values, and the highest high and
// lowest low of a sliding window of bars kept incrementally.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/assert.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

// Full scans from -infinity and +infinity; a NaN entry never wins a
// comparison and so is skipped.
inline double window_max(const Ring<double>& w) {
    double m = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i] > m) m = w[i];
    return m;
}

inline double window_min(const Ring<double>& w) {
    double m = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i] < m) m = w[i];
    return m;
}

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
        // Oldest first: slots head .. period - 1, then 0 .. head - 1.
        double best = v[head];
        std::size_t age = 0;  // position from the oldest
        std::size_t pos = 1;
        auto take = [&](std::size_t from, std::size_t to) {
            for (std::size_t j = from; j < to; ++j, ++pos) {
                const double x = v[j];
                const bool better = High ? x >= best : x <= best;
                best = better ? x : best;
                age = better ? pos : age;
            }
        };
        take(head + 1, period);
        take(0, head);
        return {best, newest + 1 - period + age};
    }
    // Applies `count` bars and calls emit(r, highest, lowest) for each bar r
    // whose window is full. The same extremes as push() per bar: the window
    // maxima come from block prefix/suffix maxima over a linear copy of the
    // bars (branch-free), and the kept extreme and its bar are recomputed
    // exactly at the end.
    template <class Emit>
    void push_block(const double* h, const double* l, std::size_t count, Emit&& emit) {
        const std::size_t W = period;
        if (W > 1024 || W < 2 || count < 2 * W) {
            for (std::size_t r = 0; r < count; ++r) {
                push(h[r], l[r]);
                if (full()) emit(r, hh, ll);
            }
            return;
        }
        constexpr std::size_t CHUNK = 4096;
        // Grow-only scratch of this thread; nothing here calls back out.
        static thread_local std::vector<double> scratch;
        const std::size_t span = W - 1 + CHUNK;
        if (scratch.size() < 4 * span) scratch.resize(4 * span);
        double* H = scratch.data();
        double* L = H + span;
        double* sh = L + span;
        double* sl = sh + span;
        for (std::size_t r0 = 0; r0 < count;) {
            const std::size_t take = count - r0 < CHUNK ? count - r0 : CHUNK;
            const std::size_t held = bars < W ? static_cast<std::size_t>(bars) : W;
            const std::size_t prev = held < W - 1 ? held : W - 1;
            for (std::size_t k = 0; k < prev; ++k) {
                std::size_t slot = head + W - prev + k;
                slot = slot >= W ? slot - W : slot;
                slot = slot >= W ? slot - W : slot;
                H[k] = highs[slot];
                L[k] = lows[slot];
            }
            for (std::size_t r = 0; r < take; ++r) {
                H[prev + r] = h[r0 + r];
                L[prev + r] = l[r0 + r];
            }
            const std::size_t m = prev + take;
            // Suffix maxima (minima) within blocks of W, two blocks at a time
            // so four independent chains run side by side.
            auto suffix = [&](std::size_t b, std::size_t e) {
                double sx = H[e - 1], sn = L[e - 1];
                sh[e - 1] = sx;
                sl[e - 1] = sn;
                for (std::size_t j = e - 1; j-- > b;) {
                    sx = H[j] > sx ? H[j] : sx;
                    sn = L[j] < sn ? L[j] : sn;
                    sh[j] = sx;
                    sl[j] = sn;
                }
            };
            std::size_t b0 = 0;
            for (; b0 + 2 * W <= m; b0 += 2 * W) {
                const std::size_t b1 = b0 + W;
                double sx0 = H[b1 - 1], sn0 = L[b1 - 1], sx1 = H[b1 + W - 1], sn1 = L[b1 + W - 1];
                sh[b1 - 1] = sx0;
                sl[b1 - 1] = sn0;
                sh[b1 + W - 1] = sx1;
                sl[b1 + W - 1] = sn1;
                for (std::size_t j = W - 1; j-- > 0;) {
                    sx0 = H[b0 + j] > sx0 ? H[b0 + j] : sx0;
                    sn0 = L[b0 + j] < sn0 ? L[b0 + j] : sn0;
                    sx1 = H[b1 + j] > sx1 ? H[b1 + j] : sx1;
                    sn1 = L[b1 + j] < sn1 ? L[b1 + j] : sn1;
                    sh[b0 + j] = sx0;
                    sl[b0 + j] = sn0;
                    sh[b1 + j] = sx1;
                    sl[b1 + j] = sn1;
                }
            }
            for (; b0 < m; b0 += W) suffix(b0, m - b0 < W ? m : b0 + W);
            // Forward: the prefix extreme of j's block, and for a window that
            // starts inside the previous block (a = j + 1 - W not a block
            // start) the suffix extreme from a.
            std::size_t first = 0;
            while (first < take && bars + first + 1 < W) ++first;
            double gx = 0.0, gn = 0.0;
            std::size_t pj = 0;  // j mod W
            for (std::size_t j = 0; j < m; ++j) {
                gx = pj == 0 || H[j] > gx ? H[j] : gx;
                gn = pj == 0 || L[j] < gn ? L[j] : gn;
                const std::size_t phase = pj + 1 == W ? 0 : pj + 1;  // (j + 1 - W) mod W
                if (++pj == W) pj = 0;
                if (j < prev + first) continue;
                double mx = gx, mn = gn;
                if (phase != 0) {
                    const std::size_t a = j + 1 - W;
                    mx = sh[a] > mx ? sh[a] : mx;
                    mn = sl[a] < mn ? sl[a] : mn;
                }
                emit(r0 + (j - prev), mx, mn);
            }
            // Only the newest W bars stay in the ring.
            const std::size_t keep = take < W ? take : W;
            std::size_t slot = (head + (take - keep)) % W;
            for (std::size_t r = take - keep; r < take; ++r) {
                highs[slot] = h[r0 + r];
                lows[slot] = l[r0 + r];
                if (++slot == W) slot = 0;
            }
            head = slot;
            bars += take;
            r0 += take;
        }
        // The kept extremes: the newest bar holding each extreme of the window.
        const std::size_t held = bars < W ? static_cast<std::size_t>(bars) : W;
        std::size_t slot = head + W - held;
        slot = slot >= W ? slot - W : slot;
        std::uint64_t bar = bars - held;
        hh = highs[slot];
        ll = lows[slot];
        hh_bar = ll_bar = bar;
        for (std::size_t k = 1; k < held; ++k) {
            if (++slot == W) slot = 0;
            ++bar;
            if (highs[slot] >= hh) {
                hh = highs[slot];
                hh_bar = bar;
            }
            if (lows[slot] <= ll) {
                ll = lows[slot];
                ll_bar = bar;
            }
        }
    }
    // Of the next `count` bars, how many come before the window is full.
    std::size_t rows_before_full(std::size_t count) const {
        if (bars >= period) return 0;
        const std::uint64_t missing = period - 1 - bars;
        return missing < count ? static_cast<std::size_t>(missing) : count;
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
