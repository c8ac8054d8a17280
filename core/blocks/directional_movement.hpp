// The directional-movement chain: +DM/-DM Wilder sums, the directional
// indicators, DX and ADX. Each class keeps its own sums; none is built on
// another.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/fast/kernels.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"

namespace brenzo::core {

inline double plus_dm(double up, double down) { return keep_if((down < up) & (up > 0.0), up); }
inline double minus_dm(double up, double down) { return keep_if((up < down) & (down > 0.0), down); }

// Directional movement of a bar against the previous one; strict tests, so
// equal reaches and inside bars give 0 to both sides.
struct Movement {
    double plus;
    double minus;
};
inline Movement directional_movement(const Candle& c, const Candle& prev) {
    const double up = c.high - prev.high;
    const double down = prev.low - c.low;
    return {plus_dm(up, down), minus_dm(up, down)};
}

// The two-bar true range against the previous accepted candle.
inline double dm_true_range(const Candle& c, const Candle& prev) { return true_range(c.high, c.low, prev.close); }

// +DI, -DI as a percentage of the smoothed range; 0 when the range is 0.
inline double di_of(double dm, double tr) { return tr == 0.0 ? 0.0 : (dm * 100.0) / tr; }

// The Wilder sums of K per-bar values taken against the previous accepted
// candle: the first candle after construction or reset is only stored; the
// first n values are summed from +0.0 and seed all K sums together on the
// n-th; afterwards each sum becomes x + (s - s / n).
template <std::size_t K>
struct WilderSums {
    std::optional<Candle> prev;
    bool seeded = false;
    std::array<double, K> s{};
    std::size_t n = 1;
    std::array<double, K> seed{};
    std::size_t seed_count = 0;

    // Feeds the values `of(c, prev)` makes; true when `s` holds the sums.
    template <class Of>
    [[gnu::always_inline]] bool step(const Candle& c, Of&& of) {
        if (!prev) {
            prev = c;
            return false;
        }
        const std::array<double, K> x = of(c, *prev);
        prev = c;
        if (seeded) {
            const double nf = static_cast<double>(n);
            // Unrolled, so the K sums compile to plain scalar lines.
#pragma GCC unroll 3
            for (std::size_t k = 0; k < K; ++k) s[k] = x[k] + (s[k] - s[k] / nf);
            return true;
        }
#pragma GCC unroll 3
        for (std::size_t k = 0; k < K; ++k) seed[k] = x[k] + seed[k];
        if (++seed_count < n) return false;
        s = seed;
        seeded = true;
        return true;
    }
    // The seeded sums as a chain-kernel run, and back after rows up to i: a
    // movement and the true range (K = 2) take the kernel's +DM and range
    // slots, +DM, -DM and the range (K = 3) all three.
    fast::DmRun kernel_run(double adx) const {
        static_assert(K == 2 || K == 3, "the chain kernel carries a movement line or both");
        const double minus = K == 3 ? s[1] : 0.0;
        return {prev->high, prev->low, prev->close, s[0], minus, s[K - 1], adx, static_cast<double>(n)};
    }
    void take(const fast::DmRun& run, const double* h, const double* l, const double* c, std::size_t i) {
        s[0] = run.sp;
        if constexpr (K == 3) s[1] = run.sm;
        s[K - 1] = run.st;
        prev = hlc_bar(h[i - 1], l[i - 1], c[i - 1]);
    }
    void reset() {
        prev.reset();
        seeded = false;
        s = {};
        seed = {};
        seed_count = 0;
    }
    bool is_ready() const { return seeded; }
    std::size_t warmup_period() const { return n + 1; }
    std::size_t period() const { return n; }
};

// PLUS_DM (Plus) and MINUS_DM: the Wilder sum of one movement.
template <bool Plus>
struct DmSum : WilderSums<1> {
    static Result<DmSum> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        DmSum d;
        d.n = period;
        return d;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const bool ready = step(c, [](const Candle& c, const Candle& prev) {
            const Movement m = directional_movement(c, prev);
            return std::array<double, 1>{Plus ? m.plus : m.minus};
        });
        if (!ready) return std::nullopt;
        return s[0];
    }
};
// PLUS_DI (Plus) and MINUS_DI: smoothed movement over smoothed true range.
template <bool Plus>
struct DiLine : WilderSums<2> {
    static Result<DiLine> create(std::size_t period) {
        if (Status e = check_period(period)) return *e;
        DiLine d;
        d.n = period;
        return d;
    }
    [[gnu::always_inline]] std::optional<double> update(const Candle& c) {
        const bool ready = step(c, [](const Candle& c, const Candle& prev) {
            const Movement m = directional_movement(c, prev);
            return std::array<double, 2>{Plus ? m.plus : m.minus, dm_true_range(c, prev)};
        });
        if (!ready) return std::nullopt;
        return di_of(s[0], s[1]);
    }
    // Rows [i, end) unchecked, answering whether every one passed the
    // rules; rows after the warm-up go four at a time through the chain
    // kernel, whose divisions sit in vector passes beside the Wilder sums'
    // chain.
    bool unchecked_rows(const double* h, const double* l, const double* c, std::size_t i, std::size_t end,
                        double* out) {
        auto group = [&](std::size_t from, std::size_t to) {
            fast::DmRun run = kernel_run(0.0);
            const bool ok = fast::di_rows(h, l, c, from, to, Plus, &run, out);
            take(run, h, l, c, to);
            return ok;
        };
        return rows_then_groups_of_four<1>(h, l, c, i, end, out, [&](const Candle& b) { return update(b); },
                                           [&] { return !seeded; }, group);
    }
};
// The three Wilder sums behind DX and ADX (+DM, -DM, true range), and the
// bar's (+DI, -DI, DX).
struct DmLine {
    double plus_di;
    double minus_di;
    double dx;
};
[[gnu::always_inline]] inline std::optional<DmLine> dm_line(WilderSums<3>& sums, const Candle& c) {
    const bool ready = sums.step(c, [](const Candle& c, const Candle& prev) {
        const Movement m = directional_movement(c, prev);
        return std::array<double, 3>{m.plus, m.minus, dm_true_range(c, prev)};
    });
    if (!ready) return std::nullopt;
    const double pdi = di_of(sums.s[0], sums.s[2]);
    const double mdi = di_of(sums.s[1], sums.s[2]);
    const double sum = pdi + mdi;
    const double dx = sum == 0.0 ? 0.0 : (std::fabs(pdi - mdi) * 100.0) / sum;
    return DmLine{pdi, mdi, dx};
}

}  // namespace brenzo::core
