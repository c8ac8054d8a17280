// Commodity channel index over typical prices: (tp - mean) / (0.015 * mean
// deviation). The window sum is re-summed exactly every `period` bars, and at
// once where a spike leaves it (spike_left, core/blocks/spike.hpp). A
// window of equal typical prices has that price as its mean, whatever the
// running sum has rounded to, so it answers 0.0 at every price; one of two
// typical prices (a bounce) has the mean of its counted sum, as after any
// history. A typical price that ties the one before it as decimals
// (typical_prices_tie) is taken as that one, so a window of bars whose
// typical prices are equal as decimals is a flat window.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/blocks/candle_blocks.hpp"
#include "core/blocks/decimal_ties.hpp"
#include "core/blocks/running_mean.hpp"
#include "core/blocks/spike.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct CciState {
    Ring<double> tp_ring;
    std::size_t period = 20;
    double scale = 0.015;
    double sum = 0.0;
    std::size_t since_reseed = 0;
    SeriesWatch watch;  // the run of equal typical prices ending with the newest
    TwoValueSum pair;   // the window's sum where it holds two typical prices
    double tp_bound = 0.0;  // the tie bound of the newest typical price

    CciState() = default;
    // The caller has validated n.
    explicit CciState(std::size_t n) : tp_ring(n), period(n) {}

    void reset() {
        tp_ring.clear();
        sum = 0.0;
        since_reseed = 0;
        watch.reset();
        pair.reset();
        tp_bound = 0.0;
    }
};

inline Result<CciState> cci_state_new(std::size_t period) {
    if (Status e = check_period(period)) return *e;
    return CciState(period);
}

// The counted sum of a window of two typical prices, which has just taken
// tp and let `old` go (w[0 .. n): the window, in any order).
template <class Window>
inline double cci_two_value_sum(TwoValueSum& pair, double tp, double old, std::size_t n, const Window& w) {
    return pair.sum(tp, old, n, [&] {
        std::size_t c = 0;
        for (std::size_t i = 0; i < n; ++i) c += w[i] == tp;
        return c;
    });
}

// The mean of a full window that has just taken tp, where tp was no
// ordinary value (TwoValueRun::moved): tp itself where the window is flat,
// its counted sum over n where it holds two typical prices, else `mean`.
template <class Window>
[[gnu::noinline]] double cci_rare_mean(CciState& s, bool two, double tp, double old, double mean, const Window& w) {
    // The count carries on through a flat window too.
    if (two) mean = cci_two_value_sum(s.pair, tp, old, s.period, w) / static_cast<double>(s.period);
    return s.watch.flat(s.period) ? tp : mean;
}

// The answer where (tp - mean) / (md * scale), q, is not finite: 0.0 for a
// flat window (md 0). A sum that is not finite (an overflow burst in the
// window) is summed again on the next step, and on each step after it until
// the burst has left, so it counts no more from the step it leaves. One
// test of q on the common road for both.
[[gnu::cold, gnu::noinline]] inline double cci_odd_answer(CciState& s, double md, double q) {
    if (md == 0.0) return 0.0;
    if (!is_finite(s.sum)) s.since_reseed = s.period - 1;
    return q;
}

// The number of leading rows of [0, n) that are valid candles with high and
// low below BURST_BOUND: hlc_valid_prefix with its finiteness test made
// against the bound, at its cost.
inline std::size_t cci_plain_prefix(const double* h, const double* l, const double* c, std::size_t n) {
    constexpr std::size_t BLOCK = 512;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t to = n - i < BLOCK ? n : i + BLOCK;
        if (!fast::hlc_below(h + i, l + i, c + i, to - i, BURST_BOUND)) break;
        i = to;
    }
    while (i < n && below_burst(h[i]) && below_burst(l[i]) && hlc_row_ok(h[i], l[i], c[i])) ++i;
    return i;
}

// Whether the window holds a typical price at or above BURST_BOUND.
[[gnu::cold, gnu::noinline]] inline bool cci_holds_burst(const Ring<double>& w) {
    for (std::size_t k = 0; k < w.size(); ++k)
        if (!below_burst(w[k])) return true;
    return false;
}

// The window's sums run over its two runs of slots (Ring::each), oldest
// first: the order of the definition, without a wrap test a value.
[[gnu::always_inline]] inline std::optional<double> cci_step_hlc(CciState& s, double high, double low, double close) {
    // The newest typical price is the watch's last value.
    const double tp = tied_typical_price(high, low, close, s.tp_ring.empty(), s.watch.last, s.tp_bound);
    // An ordinary value (a third one after a short run) in one branch.
    const bool moved = s.pair.two.moved(tp, s.watch, s.period);
    const bool two = !moved && s.pair.value(tp, s.watch, s.period);
    double old = 0.0;
    bool spike = false;
    if (s.tp_ring.full()) [[likely]] {
        old = s.tp_ring.replace_front(tp);
        s.sum = s.sum - old;
        spike = spike_left(old, s.sum);
    } else {
        s.tp_ring.push_back(tp);
    }
    s.watch.value(tp, s.period);
    s.sum = s.sum + tp;
    if ((++s.since_reseed >= s.period) | spike) [[unlikely]] {
        double r = -0.0;
        s.tp_ring.each([&](double v) { r = r + v; });
        s.sum = r;
        s.since_reseed = 0;
    }
    if (!s.tp_ring.full()) [[unlikely]]
        return std::nullopt;
    const double n = static_cast<double>(s.period);
    // Equal typical prices: their mean is tp itself, and md is then 0.
    double mean = s.sum / n;
    if (!moved) [[unlikely]]
        mean = cci_rare_mean(s, two, tp, old, mean, s.tp_ring);
    double dev = -0.0;
    s.tp_ring.each([&](double v) { dev = dev + std::fabs(v - mean); });
    const double md = dev / n;
    const double q = (tp - mean) / (md * s.scale);
    if (!(std::fabs(q) <= std::numeric_limits<double>::max())) [[unlikely]]
        return cci_odd_answer(s, md, q);
    return q;
}

[[gnu::always_inline]] inline std::optional<double> cci_step(CciState& s, const Candle& c) {
    return cci_step_hlc(s, c.high, c.low, c.close);
}

struct Cci {
    CciState s;

    static Result<Cci> create(std::size_t period) {
        auto r = cci_state_new(period);
        if (!r) return r.error();
        return Cci{std::move(r).value()};
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) { return cci_step(s, c); }

    // Row by row until the window is full; then in chunks (chunks()), but
    // for the rows of an overflow burst, which take the step (burst_steps).
    // The values and the final state are those of cci_step per row.
    Status batch(const std::array<std::span<const double>, 3>& cols, double* out, std::size_t out_len) {
        const auto [h, l, c, n] = hlc_columns(cols, out_len);
        const std::size_t W = s.period;
        std::size_t i = 0;
        for (; i < n && !s.tp_ring.full(); ++i)
            if (Status e = one(h, l, c, i, out)) return e;
        if (cci_holds_burst(s.tp_ring) || !is_finite(s.sum)) [[unlikely]] {
            Status e;
            i = burst_steps(h, l, c, i, n, out, e);
            if (e) return e;
        }
        for (;;) {
            if (W < 2 || W > 4096 || n - i < 4 * W) {
                for (; i < n; ++i)
                    if (Status e = one(h, l, c, i, out)) return e;
                return std::nullopt;
            }
            Chunks run = chunks(h, l, c, i, n, out);
            if (!run.burst) return run.err;
            i = burst_steps(h, l, c, run.i, n, out, run.err);
            if (run.err) return run.err;
        }
    }
    // One row by the step, checked first.
    Status one(const double* h, const double* l, const double* c, std::size_t k, double* out) {
        if (Status e = candle_check(c[k], h[k], l[k], c[k], 0.0)) return e;
        const std::optional<double> v = cci_step_hlc(s, h[k], l[k], c[k]);
        out[k] = v ? *v : NO_VALUE;
        return std::nullopt;
    }
    // Where chunks() stopped: the row after the rows it ran, its error, or
    // whether a valid row with a price at or above BURST_BOUND stopped it.
    struct Chunks {
        std::size_t i;
        Status err;
        bool burst;
    };
    // Rows from i of a full window (2 <= period <= 4096) in chunks over a
    // linear copy of the typical prices: the running sum (with its exact
    // re-sums) and the means first, in row order, then the mean deviations
    // of rows side by side in a kernel's lanes (independent sums, each in
    // the step's order), and the answers. The values and the final state
    // are those of cci_step per row.
    Chunks chunks(const double* h, const double* l, const double* c, std::size_t i, std::size_t n, double* out) {
        const std::size_t W = s.period;
        constexpr std::size_t CH = 4096;
        std::vector<double> T(W + CH), M(CH), TP(CH);
        std::vector<std::uint64_t> NEAR(CH);
        for (std::size_t k = 0; k < W; ++k) T[k] = s.tp_ring[k];
        const double nf = static_cast<double>(W);
        double sum = s.sum;
        std::size_t since = s.since_reseed;
        SeriesWatch watch = s.watch;
        TwoValueSum pair = s.pair;
        double tp_bound = s.tp_bound;
        Status err;
        bool burst = false;
        while (i < n) {
            // Each chunk is checked just before it is used; a valid row with
            // a price at or above BURST_BOUND ends it too.
            const std::size_t len = n - i < CH ? n - i : CH;
            const std::size_t take = cci_plain_prefix(h + i, l + i, c + i, len);
            // The typical prices by a vector pass; the tie rule row by row
            // only in a chunk where two neighbours may tie.
            if (typical_prices_apart(h + i, l + i, c + i, take, T[W - 1], tp_bound, TP.data(), NEAR.data())) [[likely]] {
                if (take > 0) tp_bound = typical_price_bound(h[i + take - 1], l[i + take - 1], c[i + take - 1]);
            } else {
                tie_near_typical_prices(h + i, l + i, c + i, take, T[W - 1], tp_bound, TP.data(), NEAR.data());
            }
            for (std::size_t r = 0; r < take; ++r) {
                const double tp = TP[r];
                const bool moved = pair.two.moved(tp, watch, W);
                const bool two = !moved && pair.value(tp, watch, W);
                sum = sum - T[r];
                const bool spike = spike_left(T[r], sum);
                T[W + r] = tp;
                watch.value(tp, W);
                sum = sum + tp;
                if ((++since >= W) | spike) {
                    double z = -0.0;
                    for (std::size_t k = r + 1; k <= r + W; ++k) z = z + T[k];
                    sum = z;
                    since = 0;
                }
                double mean = sum / nf;
                if (!moved) [[unlikely]] {
                    if (two) mean = cci_two_value_sum(pair, tp, T[r], W, T.data() + r + 1) / nf;
                    if (watch.flat(W)) mean = tp;
                }
                M[r] = mean;
            }
            // The mean deviations of rows side by side (one lane a row).
            std::size_t r = fast::cci_rows(T.data(), M.data(), TP.data(), take, W, s.scale, out + i);
            for (; r < take; ++r) {
                double d = -0.0;
                for (std::size_t k = r + 1; k <= r + W; ++k) d = d + std::fabs(T[k] - M[r]);
                const double md = d / nf;
                out[i + r] = md == 0.0 ? 0.0 : (TP[r] - M[r]) / (md * s.scale);
            }
            for (std::size_t k = 0; k < W; ++k) T[k] = T[take + k];
            i += take;
            if (take < len) {
                err = candle_check(c[i], h[i], l[i], c[i], 0.0);
                burst = !err;
                break;
            }
        }
        s.tp_ring.clear();
        for (std::size_t k = 0; k < W; ++k) s.tp_ring.push_back(T[k]);
        s.sum = sum;
        s.since_reseed = since;
        s.watch = watch;
        s.pair = pair;
        s.tp_bound = tp_bound;
        return Chunks{i, std::move(err), burst};
    }
    // Row i and the rows after it by the step while a price at or above
    // BURST_BOUND is in the window (an overflow burst, whose sum the step's
    // answer marks for a re-sum) or the sum is not finite: answers the row
    // after them, or sets err at an invalid row. Row i itself always goes by
    // the step: it is the burst row chunks() stopped at, not yet in the window.
    [[gnu::cold, gnu::noinline]] std::size_t burst_steps(const double* h, const double* l, const double* c,
                                                         std::size_t i, std::size_t n, double* out, Status& err) {
        for (std::size_t until = i + 1; i < n && (i < until || cci_holds_burst(s.tp_ring) || !is_finite(s.sum)); ++i) {
            if (!below_burst(h[i]) || !below_burst(l[i])) until = i + s.period + 1;
            if ((err = candle_check(c[i], h[i], l[i], c[i], 0.0))) return i;
            const std::optional<double> v = cci_step_hlc(s, h[i], l[i], c[i]);
            out[i] = v ? *v : NO_VALUE;
        }
        return i;
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.tp_ring.full(); }
    std::size_t warmup_period() const { return s.period; }
    std::size_t period() const { return s.period; }
};

}  // namespace brenzo::core
