// Aroon: how recently the highest high and lowest low of the last period + 1
// bars occurred, 0 (oldest bar) to 100 (newest). Ties go to the newest bar.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "core/blocks/window_extremes.hpp"
#include "core/blocks/candle_blocks.hpp"
#include "core/fast/dispatch.hpp"
#include "core/numeric.hpp"
#include "core/ohlcv.hpp"
#include "core/ring.hpp"

namespace brenzo::core {

struct AroonState {
    struct Bar {
        double high;
        double low;
    };
    Ring<Bar> ring;
    std::size_t period = 14;
    // The extremes of the window and the bar numbers (counted since the last
    // reset) where they last occur; rescanned only when one leaves the window.
    std::size_t count = 0;
    double hh = 0.0;
    double ll = 0.0;
    std::size_t hh_at = 0;
    std::size_t ll_at = 0;

    static Result<AroonState> create(std::size_t period) {
        if (period == 0) return CoreError::period_zero();
        if (period > MAX_PERIOD) return CoreError::invalid_period(MAX_PERIOD_MESSAGE);
        AroonState s;
        s.ring = Ring<Bar>(period + 1);
        s.period = period;
        return s;
    }

    void rescan() {
        const std::size_t first = count - ring.size();
        double h = -std::numeric_limits<double>::infinity();
        double l = std::numeric_limits<double>::infinity();
        std::size_t hp = 0, lp = 0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Bar& b = ring[i];
            const bool up = h <= b.high;
            const bool down = b.low <= l;
            h = pick(up, b.high, h);
            l = pick(down, b.low, l);
            hp = up ? i : hp;
            lp = down ? i : lp;
        }
        hh = h;
        ll = l;
        hh_at = first + hp;
        ll_at = first + lp;
    }

    [[gnu::always_inline]] std::optional<std::array<double, 2>> step(double high, double low) {
        if (ring.full()) ring.pop_front();
        ring.push_back({high, low});
        ++count;
        const std::size_t first = count - ring.size();
        if (ring.size() == 1 || hh_at < first || ll_at < first) {
            rescan();
        } else {
            const bool up = hh <= high;
            const bool down = low <= ll;
            hh = pick(up, high, hh);
            ll = pick(down, low, ll);
            hh_at = up ? count - 1 : hh_at;
            ll_at = down ? count - 1 : ll_at;
        }
        if (!ring.full()) return std::nullopt;
        return answer();
    }
    // (up, down) of the full window held.
    std::array<double, 2> answer() const {
        const std::size_t first = count - ring.size();
        const double p = static_cast<double>(period);
        const double up = (static_cast<double>(hh_at - first) * 100.0) / p;
        const double down = (static_cast<double>(ll_at - first) * 100.0) / p;
        return {up, down};
    }
    void reset() {
        ring.clear();
        count = 0;
        hh_at = ll_at = 0;
    }

    // A batch of high and low rows: emit(i, up, down) for every row with a
    // value, none(i) for the others. Blocks of rows (window_batch): where the
    // window's extremes lie by the vector kernel, the rows' rules judged
    // beside them, up and down read from the table of the period + 1 answers
    // (the same operations).
    template <class Emit, class None>
    Status batch(const double* h, const double* l, std::size_t n, Emit&& emit, None&& none) {
        const std::size_t w = period + 1;
        double* answers = nullptr;
        return window_batch(
            w, ring.size(), false, h, l, n, 3,
            [&](std::size_t from, std::size_t to) -> Status {
                for (std::size_t i = from; i < to; ++i) {
                    if (!hl_row_ok(h[i], l[i])) return hl_row_error(h[i], l[i]);
                    if (const auto v = step(h[i], l[i])) emit(i, (*v)[0], (*v)[1]);
                    else none(i);
                }
                return std::nullopt;
            },
            [&](std::size_t k, double& hi, double& lo) {
                const Bar& b = ring[ring.size() - (w - 1) + k];
                hi = b.high;
                lo = b.low;
            },
            [&](const WindowRun& run, std::size_t r, std::size_t m, const double* wh, const double* wl) {
                if (!answers) {
                    answers = run.buffer(2);  // w <= block()
                    const double p = static_cast<double>(period);
                    for (std::size_t k = 0; k < w; ++k) answers[k] = (static_cast<double>(k) * 100.0) / p;
                }
                double* up_at = run.buffer(0);
                double* down_at = run.buffer(1);
                fast::window_extreme_places(wh, m, w, true, true, up_at);
                fast::window_extreme_places(wl, m, w, false, true, down_at);
                // A bar of high and low passes the rules of one whose close is its low.
                if (!fast::hlc_valid(h + r, l + r, l + r, m)) return false;
                for (std::size_t j = 0; j < m; ++j)
                    emit(r + j, answers[static_cast<std::int64_t>(up_at[j])],
                         answers[static_cast<std::int64_t>(down_at[j])]);
                return true;
            },
            [&](const WindowRun& run, std::size_t done) {
                ring.clear();
                run.window_after(done, [&](std::size_t, double hi, double lo) { ring.push_back({hi, lo}); });
                count += done;
                rescan();
            });
    }
};

struct Aroon {
    AroonState s;

    static Result<Aroon> create(std::size_t period) {
        auto st = AroonState::create(period);
        if (!st) return st.error();
        return Aroon{std::move(st).value()};
    }
    [[gnu::always_inline]] std::optional<std::array<double, 2>> update(const Candle& c) { return s.step(c.high, c.low); }
    Status batch(const std::array<std::span<const double>, 2>& cols, double* out, std::size_t out_len) {
        const std::size_t n = cols[0].size();
        assert_batch_lengths(n * 2, out_len);
        return s.batch(
            cols[0].data(), cols[1].data(), n,
            [&](std::size_t i, double up, double down) {
                out[2 * i] = up;
                out[2 * i + 1] = down;
            },
            [&](std::size_t i) { out[2 * i] = out[2 * i + 1] = NO_VALUE; });
    }
    void reset() { s.reset(); }
    bool is_ready() const { return s.ring.full(); }
    std::size_t warmup_period() const { return s.period + 1; }
};

}  // namespace brenzo::core
